// Baked playback of map models: rows per frame, cross-fades, once-clips, rotation, the modes,
// and the guards on what scripts or authored data may leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/XUtility.h"
#include "map/XSLGModelAnimStateMachine.h"
#include "map/XSLGModelConst.h"
#include "map/tests/ModelTestKit.h"
#include "net/XWxMini.h"

namespace {

using modeltest::PrevRow;
using modeltest::Row;
using modeltest::Transition;
using Mode = XSLGAnimPlayMode;

// Deltas of half a row and a phase of a quarter row keep every time a quarter away from a row
// boundary, so float rounding cannot move a row.
struct Rates {
  int fps;
  float dt() const { return 0.5f / fps; }
  float phase() const { return 0.25f / fps; }
};

TEST(BakedPlayback, RowFollowsTheModelsRateAndIsAppliedOnlyWhenItChanges) {
  for (int fps : {30, 15}) {
    SCOPED_TRACE(fps);
    const Rates rates{fps};
    engine::World world;
    modeltest::Unit u = modeltest::MakeUnit();
    u.meta->bakerPlayFps = fps;
    modeltest::StartWithPhase(u.meta, rates.phase());
    for (int n = 0; n < 40; ++n) {  // two and a half loops of "idle"
      world.Step(rates.dt());
      ASSERT_EQ(Row(u.body), (n / 2) % 8) << n;
      EXPECT_EQ(u.body->propertyBlockApplyCount(), n / 2 + 1) << n;
      EXPECT_EQ(u.weapon->propertyBlockApplyCount(), n / 2 + 1) << n;
    }
    EXPECT_FLOAT_EQ(u.body->propertyBlock().GetVector("_AnimFrameUV").x, 0.25f);  // column 1 of 4
    EXPECT_EQ(Transition(u.body), 1.0f);
    EXPECT_EQ(u.meta->bakerAnimFrameUV, u.body->propertyBlock().GetVector("_AnimFrameUV"));
  }
}

TEST(BakedPlayback, StartPhaseComesFromTheEngineGenerator) {
  engine::World world;
  engine::Random::InitState(7);
  const float expected = engine::Random::value();
  engine::Random::InitState(7);
  modeltest::Unit u = modeltest::MakeUnit();
  world.Step(0.01);
  EXPECT_EQ(u.meta->bakerOffsetRand, expected);
  EXPECT_EQ(u.meta->runtimeAnimId, 1);  // the default clip
  EXPECT_EQ(u.meta->bakerCurAnimId, 1);
  u.meta->SetAnimRandFactor();
  EXPECT_NE(u.meta->bakerOffsetRand, expected);
}

TEST(BakedPlayback, ASwitchFadesFromTheFrozenRowThenPlaysTheNewClipFromItsPhase) {
  const Rates rates{30};
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  u.meta->bakerAnimTransition = 0.11f;  // six frames of 1/60 s
  modeltest::StartWithPhase(u.meta, rates.phase());
  world.StepFrames(7, rates.dt());
  ASSERT_EQ(Row(u.body), 3);
  EXPECT_TRUE(u.meta->PlayModelAnim(21));
  for (int k = 1; k <= 6; ++k) {
    const long long applies = u.body->propertyBlockApplyCount();
    world.Step(rates.dt());
    EXPECT_EQ(u.body->propertyBlockApplyCount(), applies + 1) << k;  // every fade frame
    EXPECT_EQ(Row(u.body), 8) << k;                                  // "hit" held on its first row
    EXPECT_EQ(PrevRow(u.body), 3) << k;                              // "idle" frozen on its frame
    EXPECT_NEAR(Transition(u.body), k * rates.dt() / 0.11f, 1e-4) << k;
  }
  world.Step(rates.dt());  // the fade is over: "hit" from its phase
  EXPECT_FALSE(u.meta->bakerAnimTransitioning);
  EXPECT_EQ(u.meta->bakerPrevFrameIndex, -1);
  EXPECT_EQ(Row(u.body), 8);
  EXPECT_EQ(Transition(u.body), 1.0f);
  world.StepFrames(2, rates.dt());
  EXPECT_EQ(Row(u.body), 9);
}

TEST(BakedPlayback, NoFadeIsDrawnFromFrameZeroOrWithoutATransitionLength) {
  const Rates rates{30};
  for (float transition : {0.25f, 0.0f}) {
    SCOPED_TRACE(transition);
    engine::World world;
    modeltest::Unit u = modeltest::MakeUnit();
    u.meta->bakerAnimTransition = transition;
    modeltest::StartWithPhase(u.meta, rates.phase());
    world.Step(rates.dt());
    ASSERT_EQ(Row(u.body), 0);
    u.meta->PlayModelAnim(21);
    // A length starts the fade's timer; the previous clip was on frame 0, so nothing is faded.
    EXPECT_EQ(u.meta->bakerAnimTransitioning, transition > 0);
    world.Step(rates.dt());
    EXPECT_EQ(Row(u.body), 8);
    EXPECT_EQ(Transition(u.body), 1.0f);
    world.StepFrames(2, rates.dt());
    EXPECT_EQ(Row(u.body), 9);
  }
}

TEST(BakedPlayback, HitPlayedOnceGoesBackToIdleAndDieIsHeld) {
  const Rates rates{30};
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  u.meta->bakerAnimTransition = 0;
  modeltest::StartWithPhase(u.meta, rates.phase());
  world.Step(rates.dt());
  EXPECT_TRUE(u.meta->PlayModelAnim(21, Mode::Once));
  std::vector<int> rows;
  for (int n = 0; n < 16 && u.meta->runtimeAnimId == 21; ++n) {
    world.Step(0.45f / 30);  // 0.45 of a row: once-clips start at 0, so no time meets a boundary
    rows.push_back(Row(u.body));
  }
  // From row 8 (time 0) to the last row 13, held one frame; the next frame asks for "idle",
  // which starts at once (no fade length).
  EXPECT_EQ(rows, (std::vector<int>{8, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 12, 13, 13, 13, 0}));
  EXPECT_EQ(u.meta->runtimeAnimId, 1);
  EXPECT_EQ(u.meta->bakerAnimPlayMode, Mode::None);
  world.Step(rates.dt());
  EXPECT_EQ(u.meta->bakerCurAnimId, 1);
  EXPECT_LT(Row(u.body), 8);

  EXPECT_TRUE(u.meta->PlayModelAnim(81));
  world.StepFrames(30, rates.dt());
  EXPECT_EQ(Row(u.body), 18);  // the last row, held
  const long long applies = u.body->propertyBlockApplyCount();
  world.StepFrames(5, rates.dt());
  EXPECT_EQ(u.body->propertyBlockApplyCount(), applies);
  EXPECT_TRUE(u.meta->bakerAnimPlayDone);  // raised again every frame
  EXPECT_EQ(u.meta->runtimeAnimId, 81);    // "die" has no way back

  // The same request again is a repeat; another group is not, and takes the play mode without
  // restarting the clip.
  EXPECT_FALSE(u.meta->PlayModelAnim(81));
  const float time = u.meta->bakerPlayTime;
  EXPECT_TRUE(u.meta->PlayModelAnim(81, Mode::Loop, 2));
  EXPECT_EQ(u.meta->bakerAnimPlayMode, Mode::Loop);
  EXPECT_EQ(u.meta->bakerPlayTime, time);
  world.Step(rates.dt());
  EXPECT_EQ(Row(u.body), 14);  // looping now: past its end it wraps to its first row
}

TEST(BakedPlayback, RotationPlaysTheListFromItsSecondEntryAndTimeScaleZeroFreezes) {
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  u.meta->bakerAnimTransition = 0;
  u.meta->baseBakerAnimLoopTime = 0.5f;
  u.meta->SetBakerAnimLoop(true, 0, 2, 3, 0, 0, 0);
  EXPECT_EQ(*u.meta->bakerAnimLoopIdList, (std::vector<int32_t>{2, 3}));
  std::vector<int32_t> played;
  for (int n = 0; n < 15; ++n) {
    world.Step(0.125);
    if (played.empty() || played.back() != u.meta->runtimeAnimId) played.push_back(u.meta->runtimeAnimId);
  }
  EXPECT_EQ(played, (std::vector<int32_t>{1, 3, 2, 3}));
  EXPECT_EQ(u.meta->bakerCurAnimId, 3);

  engine::Time::set_timeScale(0);
  world.Step(0.125);  // the clip the last step switched to draws its first row
  const int row = Row(u.body);
  const long long applies = u.body->propertyBlockApplyCount();
  const float pass = u.meta->bakerAnimLoopPassTime;
  world.StepFrames(10, 0.125);
  EXPECT_EQ(Row(u.body), row);
  EXPECT_EQ(u.body->propertyBlockApplyCount(), applies);
  EXPECT_EQ(u.meta->bakerAnimLoopPassTime, pass);
  engine::Time::set_timeScale(1);
}

TEST(BakedPlayback, OtherModesGetNoStartAndVertexBakeWritesNoRows) {
  struct Case {
    XSLGAnimMode mode;
    bool started;
  } cases[] = {{XSLGAnimMode::None, false},
               {XSLGAnimMode::Animation, false},
               {XSLGAnimMode::Animator, false},
               {XSLGAnimMode::AnimBakeVertex, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    engine::World world;
    modeltest::Unit u = modeltest::MakeUnit(c.mode);
    world.StepFrames(3, 0.02);
    EXPECT_TRUE(u.meta->modelIsInited);
    EXPECT_EQ(u.meta->runtimeAnimId, c.started ? 1 : 0);
    EXPECT_EQ(u.meta->bakerCurAnimId, c.started ? 1 : 0);
    EXPECT_EQ(u.meta->bakerOffsetRand != 0, c.started);
    EXPECT_TRUE(u.meta->PlayModelAnim(21, Mode::Once));
    EXPECT_EQ(u.meta->bakerCurAnimId, c.started ? 21 : 0);
    EXPECT_EQ(u.meta->bakerAnimPlayMode, c.started ? Mode::Once : Mode::None);
    world.StepFrames(3, 0.02);
    EXPECT_FALSE(u.meta->bakerMatBlock().Has("_AnimFrameUV"));
    EXPECT_FALSE(u.meta->bakerMatBlock().Has("_PrevAnimTransition"));
    EXPECT_EQ(u.body->propertyBlockApplyCount(), 0);
  }
}

// idle -> hit when "AnimState" is 21 (from any state); hit -> idle once played through and
// "AnimState" is 1; the map models' state behaviour on both.
std::shared_ptr<engine::RuntimeAnimatorController> ModelMachine() {
  using P = engine::AnimatorControllerParameterType;
  using C = engine::AnimatorConditionMode;
  auto c = std::make_shared<engine::RuntimeAnimatorController>();
  c->AddParameter(XSLGModelAnim::AnimStateName, P::Int);
  c->AddParameter(XSLGModelAnim::AnimStateSwitchName, P::Int).defaultInt = 1;
  c->AddParameter(XSLGModelAnim::AnimStateAutoSwitchName, P::Bool);
  c->AddParameter(XSLGModelAnim::AnimStateWaitInitName, P::Bool).defaultBool = true;
  auto behaviour = std::make_shared<XSLGModelAnimStateMachine>();
  engine::AnimatorState& idle = c->AddState("idle", std::make_shared<engine::AnimationClip>("idle", 1.0f));
  engine::AnimatorState& hit = c->AddState("hit", std::make_shared<engine::AnimationClip>("hit", 0.18f));
  c->anyStateTransitions().push_back({"hit", {{C::Equals, XSLGModelAnim::AnimStateName, 21}}, false, 1});
  engine::AnimatorStateTransition& back = hit.AddTransition("idle");
  back.hasExitTime = true;
  back.conditions.push_back({C::Equals, XSLGModelAnim::AnimStateName, 1});
  idle.behaviours.push_back(behaviour);
  hit.behaviours.push_back(behaviour);
  return c;
}

TEST(BakedPlayback, AnimatorModeDrivesTheStateMachinesParameters) {
  engine::World world;
  engine::GameObject* root = engine::GameObject::Create("unit");
  engine::GameObject* body = engine::GameObject::Create("body");
  body->transform()->SetParent(root->transform(), false);
  auto* animator = body->AddComponent<engine::Animator>();
  animator->set_runtimeAnimatorController(ModelMachine());
  auto* meta = root->AddComponent<XSLGModelMeta>();
  meta->InitModelMeta(XSLGAnimMode::Animator);
  ASSERT_EQ(meta->animatorList.size(), 1u);
  auto state = [&] { return std::string(animator->GetCurrentAnimatorStateInfo().name); };

  world.Step(0.05);
  EXPECT_EQ(state(), "idle");
  EXPECT_FALSE(animator->GetBool(XSLGModelAnim::AnimStateWaitInitName));  // the first entry only clears it
  EXPECT_TRUE(meta->PlayModelAnim(21, Mode::None, 0, true));
  EXPECT_EQ(animator->GetInteger(XSLGModelAnim::AnimStateName), 21);
  EXPECT_TRUE(animator->GetBool(XSLGModelAnim::AnimStateAutoSwitchName));
  EXPECT_EQ(meta->bakerCurAnimId, 0);  // nothing baked is touched
  world.Step(0.05);
  EXPECT_EQ(state(), "hit");
  // Entering "hit" switched "AnimState" on to "AnimStateSwitch", so "hit" returns when done.
  EXPECT_EQ(animator->GetInteger(XSLGModelAnim::AnimStateName), 1);
  world.StepFrames(3, 0.05);
  EXPECT_EQ(state(), "hit");
  world.Step(0.05);  // played through
  EXPECT_EQ(state(), "idle");

  engine::DestroyImmediate(body);  // a destroyed animator is skipped
  EXPECT_TRUE(meta->PlayModelAnim(11));
}

TEST(BakedPlayback, GuardsAgainstWhatScriptsAndAuthoredDataLeave) {
  const Rates rates{30};
  {
    // A texture side below 1: no row, one warning, and the clip still advances.
    engine::World world;
    engine::LogCapture log;
    modeltest::Unit u = modeltest::MakeUnit();
    u.meta->bakerAnimTexSize = {4, 0};
    modeltest::StartWithPhase(u.meta, rates.phase());
    world.StepFrames(6, rates.dt());
    EXPECT_FALSE(u.meta->bakerMatBlock().Has("_AnimFrameUV"));
    EXPECT_EQ(u.body->propertyBlockApplyCount(), 0);
    EXPECT_EQ(u.meta->bakerPlayFrameIndex, 2);
    int warnings = 0;
    for (const std::string& t : log.Texts(engine::LogType::Warning)) warnings += t.find("bakerAnimTexSize") != std::string::npos;
    EXPECT_EQ(warnings, 1);
  }
  {
    // A negative play time written by a script still names a row of the clip.
    engine::World world;
    modeltest::Unit u = modeltest::MakeUnit();
    modeltest::StartWithPhase(u.meta, rates.phase());
    world.Step(rates.dt());
    struct Case {
      float time;
      int row;
    } cases[] = {{-2.5f, 5}, {-0.02f, 0}, {-1.1f, 7}, {-1e30f, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.time);
      u.meta->bakerPlayTime = c.time;
      u.meta->bakerPlayFrameIndex = -1;
      world.Step(0);
      EXPECT_EQ(Row(u.body), c.row);
    }
  }
  {
    // Destroyed renderers are skipped; the others still get the block.
    engine::World world;
    modeltest::Unit u = modeltest::MakeUnit();
    modeltest::StartWithPhase(u.meta, rates.phase());
    engine::DestroyImmediate(u.weapon->gameObject());
    world.StepFrames(4, rates.dt());
    EXPECT_EQ(Row(u.body), 1);
  }
}

// Records the web platform's material steps.
std::vector<std::string> gWebSteps;

struct WebPlatform : ::testing::Test {
  XSLGModelMeta::WebMaterialSteps saved = XSLGModelMeta::gWebMaterialSteps;
  WebPlatform() {
    gWebSteps.clear();
    XWxMini::gPlatformOsId = 2;
    XSLGModelMeta::gWebMaterialSteps = {
        [](engine::Material* m) { gWebSteps.push_back("low " + m->name()); },
        [](engine::Material* m, int os) { gWebSteps.push_back("keyword " + m->name() + " " + std::to_string(os)); }};
  }
  ~WebPlatform() override {
    XWxMini::gPlatformOsId = -1;
    XSLGModelMeta::gWebMaterialSteps = saved;
  }
};

TEST_F(WebPlatform, StartSwitchesEveryClipMaterialAndPlaneBecomesQuad) {
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  u.meta->set_bakerShadowMode(XSLGAnimShadowMode::Plane);  // before the start: id 0, kept
  ASSERT_EQ(u.meta->bakerShadowMode(), XSLGAnimShadowMode::Plane);
  world.Step(0.02);
  EXPECT_EQ(u.meta->bakerInWebGLOsId, 2);
  ASSERT_EQ(gWebSteps.size(), 20u);  // five clips, two skins each, two steps each
  EXPECT_EQ(gWebSteps[0], "low clip1");
  EXPECT_EQ(gWebSteps[1], "keyword clip1 2");
  EXPECT_EQ(gWebSteps[19], "keyword clip3 2");
  EXPECT_EQ(u.meta->bakerShadowMode(), XSLGAnimShadowMode::Quad);
  u.meta->set_bakerShadowMode(XSLGAnimShadowMode::Plane);
  EXPECT_EQ(u.meta->bakerShadowMode(), XSLGAnimShadowMode::Quad);
  u.meta->SetBackerShadowVisible(false);
  u.meta->SetBackerShadowVisible(true, XSLGAnimShadowMode::Plane);
  EXPECT_EQ(u.meta->appliedShadowMode(), XSLGAnimShadowMode::Quad);
}

TEST(BakedPlayback, HidingRunsOneLastUpdateWithoutAFadeRowThenStops) {
  const Rates rates{30};
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  modeltest::StartWithPhase(u.meta, rates.phase());
  world.StepFrames(7, rates.dt());
  u.meta->PlayModelAnim(21);
  world.Step(rates.dt());
  ASSERT_LT(Transition(u.body), 1.0f);  // fading

  XUtility::SetTransBehavVisible(u.root->transform(), false, XUtility::TransVisibleBehavAnimBaker);
  EXPECT_FALSE(u.meta->enabled());
  EXPECT_EQ(Transition(u.body), 1.0f);  // the last update drew "hit" itself
  EXPECT_EQ(Row(u.body), 8);
  const long long applies = u.body->propertyBlockApplyCount();
  world.StepFrames(10, rates.dt());
  EXPECT_EQ(u.body->propertyBlockApplyCount(), applies);

  XUtility::SetTransBehavVisible(u.root->transform(), true, XUtility::TransVisibleBehavAnimBaker);
  world.StepFrames(4, rates.dt());
  EXPECT_GT(u.body->propertyBlockApplyCount(), applies);

  engine::Ref<XSLGModelMeta> ref(u.meta);
  std::shared_ptr<XSLGModelMeta> held = ref.Lock();
  engine::DestroyImmediate(u.meta);
  EXPECT_FALSE(held->hasBakerMatBlock());
}

}  // namespace
