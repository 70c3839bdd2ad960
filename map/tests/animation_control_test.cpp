// Steering of unbaked animation: clip picks and pauses on legacy animations, the layer and band
// of a model tree, a held playback speed, and the 2D skeleton face.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Shader.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/AssetBundle.h"
#include "engine/bundle/JetWriter.h"
#include "map/XAnimationControl.h"
#include "map/XMapBundleTypes.h"
#include "map/XSLGModelMeta.h"
#include "map/XSpineMeta.h"
#include "render/XMaterialUtility.h"

namespace {

using engine::GameObject;

// An animation with clips "<tag>0".. of lengths 1, 2, 3 ...
engine::Animation* AddAnimation(GameObject* go, const std::string& tag, int clips) {
  auto* a = go->AddComponent<engine::Animation>();
  // Clip i lasts i + 1 seconds, so a returned length also tells which index was played.
  for (int i = 0; i < clips; ++i)
    a->AddClip(std::make_shared<engine::AnimationClip>(tag + std::to_string(i), static_cast<float>(i + 1)));
  return a;
}

// A controlled tree: "Root" with the control, two children with three clips each.
struct Controlled {
  engine::World world;
  GameObject* root = GameObject::Create("Root");
  engine::Animation* first = AddAnimation(Child("A"), "a", 3);
  engine::Animation* second = AddAnimation(Child("B"), "b", 3);
  // Members initialise in declaration order, and this one depends on it: the world and root come
  // first, then both animated children, so the control finds two animations when it is added.
  // Declared earlier, it would cache none of them.
  XAnimationControl* control = root->AddComponent<XAnimationControl>();

  GameObject* Child(const std::string& name) {
    GameObject* c = GameObject::Create(name);
    c->transform()->SetParent(root->transform());
    return c;
  }
};

// Index 0 asks for a random clip. A nonzero draw is reused for the next animation, while a drawn 0
// makes that animation draw again. With d1 = 2 both play clip 2; with d1 = 0 and d2 = 1 the first
// plays a0, the second b1, and the returned length is max(0, 1) + 1 = 2.
TEST(AnimationControl, PlayAnimZeroDrawsOnceAndSharesTheDrawUnlessItIsZero) {
  // Each seed's first two draws, replayed: the draw the control makes is the first.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Controlled c;
    ASSERT_EQ(c.control->animations.size(), 2u);
    engine::Random::InitState(seed);
    const int d1 = engine::Random::Range(0, 3);
    const int d2 = engine::Random::Range(0, 3);
    const int expectSecond = d1 == 0 ? d2 : d1;

    // Seeding again restarts the same sequence, so the control's own draws meet d1 and d2. A draw
    // made before the pick would shift them and break the match.
    engine::Random::InitState(seed);
    const float longest = c.control->PlayAnim(0);
    EXPECT_EQ(c.first->playingClip(), "a" + std::to_string(d1));
    EXPECT_EQ(c.second->playingClip(), "b" + std::to_string(expectSecond));
    EXPECT_EQ(c.first->clip()->name(), c.first->playingClip());  // the default clip follows
    EXPECT_FLOAT_EQ(longest, static_cast<float>(std::max(d1, expectSecond) + 1));
  }
}

TEST(AnimationControl, AnIndexOutsideTheStatesStartsNothing) {
  Controlled c;
  // This child arrives after the control has cached its animations, so the control has to be
  // switched off and on before it can steer it.
  AddAnimation(c.Child("C"), "c", 6);
  c.control->set_enabled(false);
  c.control->set_enabled(true);  // enabling again caches the new child
  ASSERT_EQ(c.control->animations.size(), 3u);

  // Indices count from 0, so 5 is the sixth state, c5, whose length is 6. The three-clip
  // animations have no such state and stay still.
  EXPECT_FLOAT_EQ(c.control->PlayAnim(5), 6);  // only the six-clip animation has a sixth state
  EXPECT_FALSE(c.first->isPlaying());
  EXPECT_FALSE(c.second->isPlaying());
  // Stops the six-clip animation, so the out-of-range calls below start from a tree where nothing
  // plays.
  c.control->PauseAnim();
  // 6 is one past the last state of even the longest list and -1 lies below the first. With
  // nothing started, the longest length stays 0.
  EXPECT_FLOAT_EQ(c.control->PlayAnim(6), 0);
  EXPECT_FLOAT_EQ(c.control->PlayAnim(-1), 0);
  EXPECT_FALSE(c.root->GetComponentInChildren<engine::Animation>()->isPlaying());

  // Pause stops the clock of every state without losing its place; Play resumes at speed 1.
  c.control->PlayAnim(2);
  // Of the three half-second steps only the first and third count, so the time goes 0.5, 0.5, 1.0.
  // Clip a2 lasts 3 s, so its end does not interfere.
  c.world.Step(0.5);
  c.control->Pause();
  c.world.Step(0.5);
  EXPECT_FLOAT_EQ(c.first->states()[2].time(), 0.5f);
  // Pause works through the state speeds, so the animation still counts as playing; PauseAnim
  // below really stops it.
  EXPECT_TRUE(c.first->isPlaying());
  c.control->Play();
  c.world.Step(0.5);
  EXPECT_FLOAT_EQ(c.first->states()[2].time(), 1.0f);
  EXPECT_FLOAT_EQ(c.first->states()[0].speed(), 1);
  c.control->PauseAnim();
  EXPECT_FALSE(c.first->isPlaying());
}

TEST(AnimationControl, UpdateLayerGivesTheTreeItsLayerAndItsModelsTheBand) {
  engine::World world;
  GameObject* root = GameObject::Create("Root");
  root->set_layer(9);
  GameObject* unit = GameObject::Create("Unit");
  unit->transform()->SetParent(root->transform());
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->transform()->SetParent(unit->transform());
  // The object is switched off so that the checks below prove the control also reaches inactive
  // children and the models on them.
  hidden->SetActive(false);
  auto* model = hidden->AddComponent<XSLGModelMeta>();
  auto* control = root->AddComponent<XAnimationControl>();  // no animations: nothing else happens
  EXPECT_EQ(unit->layer(), 9);
  EXPECT_EQ(hidden->layer(), 9);
  // The control's band has not been touched yet, so this is the value it starts with, handed down
  // when the control is added.
  EXPECT_EQ(model->modelSortingLayer, XSortingLayer::MapArmy);

  control->modelSortingLayer = XSortingLayer::MapEffect;
  root->set_layer(4);
  // Layer and band are both changed beforehand, and one call has to hand both down through the
  // tree.
  control->UpdateLayer();
  EXPECT_EQ(hidden->layer(), 4);
  EXPECT_EQ(model->modelSortingLayer, XSortingLayer::MapEffect);
  EXPECT_FLOAT_EQ(control->PlayAnim(0), 0);
}

TEST(AnimationSpeed, HoldsItsSpeedWhileEnabledAndOneWhileDisabled) {
  engine::World world;
  GameObject* go = GameObject::Create("Fx");
  engine::Animation* anim = AddAnimation(go, "fx", 2);
  auto* speed = go->AddComponent<XAnimationSpeed>();
  // The component is switched off before its speed is set, so 0.5 can only reach the states
  // through the enabling that follows.
  speed->set_enabled(false);
  speed->animationSpeed = 0.5f;
  speed->set_enabled(true);
  for (const auto& s : anim->states()) EXPECT_FLOAT_EQ(s.speed(), 0.5f);
  speed->set_enabled(false);
  for (const auto& s : anim->states()) EXPECT_FLOAT_EQ(s.speed(), 1);
  speed->set_enabled(true);
  EXPECT_FLOAT_EQ(anim->states()[1].speed(), 0.5f);

  speed->animationSpeed = 2;  // a scene value changed while running: taken the next frame
  // Writing the field runs no code by itself, so a frame has to pass before the states can show
  // the new speed.
  world.Step(0.1);
  EXPECT_FLOAT_EQ(anim->states()[0].speed(), 2);
  GameObject::Create("Bare")->AddComponent<XAnimationSpeed>()->set_enabled(false);  // no animation
}

struct Spine {
  engine::World world;
  GameObject* go = GameObject::Create("Hero");
  std::shared_ptr<engine::SkeletonData> data = std::make_shared<engine::SkeletonData>(
      "hero", std::vector<engine::SkeletonData::Animation>{{"idle", 1.0f}, {"attack", 0.6f}});
  engine::SkeletonAnimation* skeleton = go->AddComponent<engine::SkeletonAnimation>();
  engine::SkeletonGraphic* graphic = go->AddComponent<engine::SkeletonGraphic>();
  XSpineMeta* meta = go->AddComponent<XSpineMeta>();
  Spine() {
    skeleton->skeletonData = data;
    graphic->skeletonData = data;
    // Runs last because it looks up the skeleton components on the object, so both must exist by
    // then.
    meta->InitSpineMeta();
  }
};

TEST(SpineMeta, PlaySpineAnimStartsBothAndAnEmptyNameShowsTheGraphicsSetupPose) {
  Spine s;
  ASSERT_EQ(s.meta->skinGraphic.Get(), s.graphic);
  s.meta->PlaySpineAnim("attack");  // the loop may be left out: true
  EXPECT_EQ(s.skeleton->AnimationName(), "attack");
  ASSERT_NE(s.skeleton->state().GetCurrent(0), nullptr);
  EXPECT_TRUE(s.skeleton->state().GetCurrent(0)->loop);
  EXPECT_EQ(s.graphic->startingAnimation, "attack");
  ASSERT_NE(s.graphic->AnimationState().GetCurrent(0), nullptr);
  EXPECT_EQ(s.graphic->AnimationState().GetCurrent(0)->animation, "attack");
  // A quarter second moves the graphic away from its setup pose, which shows that atSetupPose can
  // be false and gives the later checks their meaning.
  s.world.Step(0.25);
  EXPECT_FALSE(s.graphic->skeleton().atSetupPose());

  s.meta->PlaySpineAnim("dance", false);  // not in the data: only the names and loops change
  // The track and startingAnimation may therefore disagree: attack keeps playing while the stored
  // name is already dance.
  EXPECT_EQ(s.graphic->AnimationState().GetCurrent(0)->animation, "attack");
  EXPECT_FALSE(s.graphic->startingLoop);
  EXPECT_EQ(s.graphic->startingAnimation, "dance");

  // An empty name and a missing one must end alike. Each pass first plays idle for a quarter
  // second, so that there is a track and a pose to clear.
  for (const std::optional<std::string>& empty : {std::optional<std::string>(""), std::optional<std::string>()}) {
    s.meta->PlaySpineAnim("idle", true);
    s.world.Step(0.25);
    s.meta->PlaySpineAnim(empty, false);
    EXPECT_EQ(s.graphic->AnimationState().GetCurrent(0), nullptr);
    EXPECT_TRUE(s.graphic->skeleton().atSetupPose());
    EXPECT_EQ(s.skeleton->AnimationName(), "");
    EXPECT_FALSE(s.skeleton->loop);
    // One more frame shows that no leftover track poses the skeleton again.
    s.world.Step(0.25);
    EXPECT_TRUE(s.graphic->skeleton().atSetupPose());
  }
}

TEST(SpineMeta, TheSwitchesReachTheirComponentsAndSkipAbsentOnes) {
  Spine s;
  // The shader is registered under the utility's own name before gray is switched on, so that it
  // is there when the gray material is needed.
  engine::Shader::AddToEngineSet(engine::Shader::Create(XMaterialUtility::SkinGraphicShaderName, {"_Saturation"}));
  auto plain = std::make_shared<engine::Material>("plain");
  s.graphic->defaultMaterial = plain;
  s.meta->SetSpineGray(true);
  ASSERT_NE(s.graphic->material(), nullptr);
  // Pointers are compared because the graphic must use the utility's shared gray material and,
  // once gray is off, the very default material it was given.
  EXPECT_EQ(s.graphic->material(), XMaterialUtility::SkinGrayGraphicMat().get());
  s.meta->SetSpineGray(false);
  EXPECT_EQ(s.graphic->material(), plain.get());
  s.meta->SetSpineFreeze(true);
  EXPECT_TRUE(s.graphic->freeze());
  s.meta->SetSpineTimeScale(0.5f);
  EXPECT_FLOAT_EQ(s.skeleton->timeScale, 0.5f);
  EXPECT_FLOAT_EQ(s.graphic->timeScale, 0.5f);
  s.meta->SetSpineIgnoreTimeScale(true);
  EXPECT_TRUE(s.graphic->unscaledTime);

  // This object has neither skeleton component, so there is nothing to compare: the calls only
  // have to return.
  auto* lone = GameObject::Create("Lone")->AddComponent<XSpineMeta>();
  lone->InitSpineMeta();
  lone->PlaySpineAnim("idle");
  lone->SetSpineGray(true);
  lone->SetSpineFreeze(true);
  lone->SetSpineTimeScale(2);
  lone->SetSpineIgnoreTimeScale(true);
  // The gray material and the engine's shader set outlive this test's objects, so both are reset
  // to keep them out of later tests.
  XMaterialUtility::ClearMaterialsUtil();
  engine::Shader::ResetEngineSet();
}

TEST(AnimationBundle, TheSteeringComponentsAndTheSkeletonsFromATemplate) {
  using engine::jet::WriteComponent;
  using engine::jet::WriteValue;
  engine::World world;
  // The component types have to be registered before loading, because the bundle names them only
  // by strings.
  XMapBundleTypes::Register();
  engine::jet::Writer w("spine_hero.jet");
  w.AddData("assets/res/hero_data.asset", "SkeletonData",
            {{"animations", WriteValue::Array({WriteValue::Record({{"name", WriteValue::String("idle")},
                                                                   {"duration", WriteValue::Float(1.5f)}}),
                                               WriteValue::Record({{"name", WriteValue::String("bad")},
                                                                   {"duration", WriteValue::Float(-2)}})})}});
  const WriteValue data = WriteValue::Asset(0, "assets/res/hero_data.asset");
  std::vector<engine::jet::WriteObject> o(1);
  o[0].name = "Hero";
  // Order matters here: the XSpineMeta references below name object 0 with component 0, the
  // SkeletonAnimation, and component 1, the SkeletonGraphic. Putting a component in front would
  // shift both.
  o[0].components = {
      WriteComponent{"SkeletonAnimation",
                     true,
                     {{"skeletonData", data}, {"loop", WriteValue::Bool(true)}, {"AnimationName", WriteValue::String("idle")}}},
      WriteComponent{"SkeletonGraphic", true, {{"skeletonData", data}, {"startingAnimation", WriteValue::String("idle")}}},
      WriteComponent{"XSpineMeta", true, {{"skinAnimation", WriteValue::Object(0, 0)}, {"skinGraphic", WriteValue::Object(0, 1)}}},
      WriteComponent{"XAnimationControl", true, {{"modelSortingLayer", WriteValue::Int(99)}}},  // no such band
      WriteComponent{"XAnimationSpeed", true, {{"animationSpeed", WriteValue::Float(0.5f)}}}};
  w.AddTemplate("assets/res/hero.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<GameObject>("hero");
  ASSERT_TRUE(prefab);

  GameObject* copy = engine::Instantiate(prefab.get());
  auto* meta = copy->GetComponent<XSpineMeta>();
  ASSERT_NE(meta, nullptr);
  engine::SkeletonAnimation* skeleton = meta->skinAnimation.Get();
  ASSERT_EQ(skeleton, copy->GetComponent<engine::SkeletonAnimation>());
  EXPECT_EQ(meta->skinGraphic.Get(), copy->GetComponent<engine::SkeletonGraphic>());
  ASSERT_TRUE(skeleton->skeletonData);
  ASSERT_EQ(skeleton->skeletonData->animations().size(), 2u);
  // The entry with duration -2 is kept, so the list still has two animations, but its length is
  // read as 0.
  EXPECT_FLOAT_EQ(skeleton->skeletonData->animations()[1].duration, 0);
  // Nobody called PlaySpineAnim: the saved AnimationName alone has to start the track, with the
  // saved loop flag.
  ASSERT_NE(skeleton->state().GetCurrent(0), nullptr);
  EXPECT_TRUE(skeleton->state().GetCurrent(0)->loop);
  // The stored 99 matches no band, so the control falls back to MapArmy instead of keeping a value
  // outside the enum.
  EXPECT_EQ(copy->GetComponent<XAnimationControl>()->modelSortingLayer, XSortingLayer::MapArmy);
  EXPECT_FLOAT_EQ(copy->GetComponent<XAnimationSpeed>()->animationSpeed, 0.5f);
  // The copy's reference must point at its own skeleton; one left on the prefab would steer the
  // template instead.
  EXPECT_NE(meta->skinAnimation.Get(), prefab->GetComponent<engine::SkeletonAnimation>());
  world.Step(0.25);
  EXPECT_EQ(meta->skinGraphic->skeleton().posedAnimation(), "idle");
}

}  // namespace
