// Water: river and water-body offsets over long runs, the sorting band, and the shore waves'
// agents, their motion and their per-renderer materials.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/XEngineVarient.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SortingLayer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "render/XWaterMeta.h"
#include "render/XWaterShore.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector4;

engine::MeshRenderer* RendererOn(GameObject* go) { return go->AddComponent<engine::MeshRenderer>(); }

// Each component must equal the remainder of time / 20 * scale * speed by 1. std::remainder rounds
// to the nearest whole number, so the result is signed: at t = 1 the x component has 3 * 1.3 =
// 3.9, which is nearest to 4 and gives -0.1, not 0.9.
TEST(WaterRiver, OffsetsAreTheDoubleRemainderAndStayWithinAHalfOverLongRuns) {
  engine::World world;
  engine::Time::set_fixedDeltaTime(1e6f);  // long frames without millions of fixed steps
  GameObject* go = GameObject::Create("river");
  engine::MeshRenderer* r = RendererOn(go);
  auto* river = go->AddComponent<XWaterRiverMeta>();
  river->waterNormalScale = 3;
  river->waterNormalSpeed = {1.3f, -2.7f, 0.77f, 5.1f};
  for (int frame = 0; frame < 300; ++frame) {
    // The first 150 frames cover 55.5 s and the next 150 add about 14.8 million. By then the x
    // product is near 2.9 million, where neighbouring floats lie 0.25 apart, so an offset worked
    // out in float would lose its fraction and fail the exact comparison.
    world.Step(frame < 150 ? 0.37 : 98765.4321);
    const double t = engine::Time::timeSinceLevelLoadAsDouble() / 20.0;
    const Vector4 offset = river->waterOffset();
    for (int i = 0; i < 4; ++i) {
      // Scale times speed is formed first, in double, and then multiplied by t. The check below is
      // for equality, so another grouping could round differently and fail.
      const double expected =
          std::remainder(t * (static_cast<double>(river->waterScale()[i]) * river->waterNormalSpeed[i]), 1.0);
      ASSERT_EQ(offset[i], static_cast<float>(expected)) << "frame " << frame << " component " << i;
      // The bound is inclusive because a product halfway between two whole numbers has a remainder
      // of exactly 0.5 or -0.5.
      ASSERT_LE(std::fabs(offset[i]), 0.5f);
    }
  }
  // The z and w scales are 0.4 and 0.45 of waterNormalScale: 3 gives 1.2 and 1.35.
  EXPECT_EQ(river->waterScale(), Vector4(3, 3, 1.2f, 1.35f));
  EXPECT_EQ(r->propertyBlock().GetVector("_WaterOffset"), river->waterOffset());
  EXPECT_EQ(r->propertyBlock().GetVector("_WaterScale"), river->waterScale());

  river->waterColor = {0.1f, 0.2f, 0.3f, 1};
  // No frame runs between setting the field and reading the block, so this call itself has to
  // publish the colour.
  river->UpdateWaterMeta();
  EXPECT_EQ(r->propertyBlock().GetColor("_WaterColor"), engine::Color(0.1f, 0.2f, 0.3f, 1));

  // Without a renderer the values are computed and shown nowhere.
  auto* bare = GameObject::Create("bare")->AddComponent<XWaterRiverMeta>();
  world.Step(1);
  EXPECT_NE(bare->waterOffset(), Vector4(0, 0, 0, 0));
}

// Unlike the river's signed offsets, these use the floored remainder and lie in [0, 1). The offset
// is also multiplied by the wave scale, so time alone doesn't move it while that scale is 0.
TEST(WaterBody, OffsetsWrapIntoZeroToOneAndAZeroWaveScaleKeepsThemAtZero) {
  engine::World world;
  engine::Time::set_fixedDeltaTime(1e6f);
  GameObject* go = GameObject::Create("lake");
  engine::MeshRenderer* r = RendererOn(go);
  auto* lake = go->AddComponent<XWaterUvMeta>();
  world.Step(3);
  EXPECT_EQ(lake->waterWaveOffset, Vector4(0, 0, 0, 0));  // wave scale 0, the default

  // The setter must write to the property block at once, as no step comes before the check.
  lake->set_waterWaveScale(1.7f);
  EXPECT_EQ(r->propertyBlock().GetFloat("_WaveScale"), 1.7f);
  for (int frame = 0; frame < 200; ++frame) {
    world.Step(frame < 100 ? 0.91 : 54321.123);
    for (int i = 0; i < 4; ++i) {
      const float v = lake->waterWaveOffset[i];
      // The upper bound is strict: a double just below 1 can become 1.0f when narrowed to float,
      // and that must not reach the offset.
      ASSERT_TRUE(v >= 0 && v < 1) << "frame " << frame << " component " << i << ": " << v;
    }
  }
  const double k = engine::Time::time() / 20.0 * 1.7f;
  // For example, k = 2.3 gives z = -2.3, whose floor is -3, so the wrapped value is 0.7.
  const double z = -1.0 * k;  // the speed of z is -1: wrapped by the floored remainder
  EXPECT_NEAR(lake->waterWaveOffset.z, z - std::floor(z), 1e-3);
  EXPECT_EQ(r->propertyBlock().GetVector("_WaveOffset"), lake->waterWaveOffset);
  lake->set_waterHorizonColor({1, 0, 0, 1});
  EXPECT_EQ(r->propertyBlock().GetColor("_HorizonColor"), engine::Color(1, 0, 0, 1));
}

// The layer list is static state shared by the whole process, so the fixture saves it and puts it
// back for the tests that follow.
struct SortingBand : ::testing::Test {
  void SetUp() override {
    saved = engine::SortingLayer::layers();
    engine::SortingLayer::SetLayers({"Default", XEngineVarient::FindXSortingLayer(XSortingLayer::MapTile)});
  }
  void TearDown() override { engine::SortingLayer::SetLayers(saved); }
  std::vector<std::string> saved;
};

// The first pass names the renderer in waterMeshRenderList and expects the band and order on it.
// The second leaves the list empty, so the component fills it from its own object and children but
// must leave their sorting as it was.
TEST_F(SortingBand, ListedRenderersGetTheBandAndFoundOnesKeepTheirs) {
  engine::World world;
  const std::string band = XEngineVarient::FindXSortingLayer(XSortingLayer::MapTile);
  for (bool listed : {true, false}) {
    GameObject* root = GameObject::Create("water");
    engine::MeshRenderer* a = RendererOn(root);
    GameObject* child = GameObject::Create("hidden");
    child->transform()->SetParent(root->transform(), false);
    child->SetActive(false);
    engine::MeshRenderer* b = RendererOn(child);
    auto* w = root->AddComponent<XWaterUvMeta>();
    w->waterSortingLayer = XSortingLayer::MapTile;
    w->waterSortingOrderId = 7;
    if (listed) w->waterMeshRenderList = {engine::Ref<engine::MeshRenderer>(a)};
    // Initialisation happens within this step, so the layer, the order and the list have to be set
    // before it.
    world.Step(0.02);
    ASSERT_TRUE(w->waterIsInited);
    if (listed) {
      EXPECT_EQ(a->sortingLayerName(), band);
      EXPECT_EQ(a->sortingOrder(), 7);
      EXPECT_EQ(w->waterMeshRenderList.size(), 1u);
    } else {
      ASSERT_EQ(w->waterMeshRenderList.size(), 2u);  // the inactive child's too
      EXPECT_EQ(w->waterMeshRenderList[1].Get(), b);
      EXPECT_EQ(a->sortingLayerName(), "Default");
      EXPECT_EQ(a->sortingOrder(), 0);
    }
    // This holds in both passes for different reasons: first b is not in the list, then it is
    // found but keeps its own layer.
    EXPECT_EQ(b->sortingLayerName(), "Default");
    engine::DestroyImmediate(root);
  }
}

// A shore mesh whose renderer draws three wave materials, each with its colour and texture scale.
struct Shore : ::testing::Test {
  Shore() {
    shoreObj = GameObject::Create("shore");
    renderer = RendererOn(shoreObj);
    std::vector<std::shared_ptr<engine::Material>> mats;
    for (int i = 0; i < 3; ++i) {
      auto m = engine::Material::Create("QV/Water/ShoreWave");
      m->set_name("wave" + std::to_string(i));
      m->SetColor("_ShoreWaveColor", {0.2f * static_cast<float>(i), 0.5f, 1, 1});
      m->SetTextureScale("_ShoreWaveTex", {2, 3});
      mats.push_back(m);
    }
    // Kept so that tests can still reach the authored materials once the agents have put instances
    // in the renderer's slots.
    shared = mats;
    renderer->set_sharedMaterials(mats);
    shore = shoreObj->AddComponent<XWaterShoreWaveMeta>();
    shore->shoreWaveSettings.shoreOffset = 0.5f;
  }
  // at() throws when there are too few agents, so a test fails there instead of reading past the
  // end.
  XWaterShoreWaveAgent* Agent(int i) const { return shore->shoreWaveAgents.at(static_cast<std::size_t>(i)).Get(); }

  // As the first member, the world is constructed before the constructor body creates objects in
  // it.
  engine::World world;
  GameObject* shoreObj;
  engine::MeshRenderer* renderer;
  XWaterShoreWaveMeta* shore;
  std::vector<std::shared_ptr<engine::Material>> shared;
};

// The same seed is set before the agents are made and again before the checks, so the test replays
// the draws. This fixes their order: agent by agent, slide speed, slide sharpness, scale speed,
// scale sharpness. One extra or reordered draw in initialisation shifts the values after it.
TEST_F(Shore, ThreeMaterialsGetThreeAgentsWithSeededSpeedsWithinAFifth) {
  engine::Random::InitState(5);
  world.Step(0.02);
  ASSERT_EQ(shore->shoreWaveAgents.size(), 3u);
  EXPECT_EQ(shoreObj->GetComponents<XWaterShoreWaveAgent>().size(), 3u);
  engine::Random::InitState(5);
  const XWaterShoreSettings& s = shore->shoreWaveSettings;
  for (int i = 0; i < 3; ++i) {
    const XWaterShoreWaveSettings& w = Agent(i)->waveArgs;
    EXPECT_EQ(Agent(i)->shoreWaveIndex, i);
    EXPECT_FLOAT_EQ(w.waveOffset, 0.5f + 2.0f / 3.0f);
    for (auto [value, base] : {std::pair{w.waveSlideSpeed, s.shoreSlideSpeed}, {w.waveSlideSharpness, s.shoreSlideSharpness},
                               {w.waveScaleSpeed, s.shoreScaleSpeed}, {w.waveScaleSharpness, s.shoreScaleSharpness}}) {
      // A base of 1 gives a value between 0.8 and 1.2.
      EXPECT_EQ(value, base + engine::Random::Range(-base / 5, base / 5)) << "agent " << i;
      EXPECT_LE(std::fabs(value - base), base / 5 + 1e-6f);
    }
    EXPECT_EQ(w.waveOriginColor, engine::Color(0.2f * static_cast<float>(i), 0.5f, 1, 1));
    EXPECT_EQ(w.waveOriginTexScale, engine::Vector3(2, 3, 0));
    // The fade colour is the authored colour with its alpha set to 0, so fading changes only
    // transparency.
    EXPECT_EQ(w.waveFadeColor, engine::Color(0.2f * static_cast<float>(i), 0.5f, 1, 0));
  }
  // The second run of initialisation replaces the agents.
  EXPECT_TRUE(shore->InitWaterShoreWaves());
  world.Step(0.02);
  // Six components here would mean that the earlier agents had survived the second initialisation.
  EXPECT_EQ(shoreObj->GetComponents<XWaterShoreWaveAgent>().size(), 3u);
}

TEST_F(Shore, AWaveSlidingBackFadesTowardsTransparentAndOneRisingTowardsItsValue) {
  world.Step(0.02);
  XWaterShoreWaveAgent* agent = Agent(1);
  // A reference into the agent, so the values written here steer the next step and the checks read
  // what that step left.
  XWaterShoreWaveSettings& w = agent->waveArgs;
  w.waveFadeSpeed = 0.7f;
  w.waveFadeVal = 0.3f;
  w.waveSlideVal_prev = 5;  // far above what the slide reaches: sliding back
  world.Step(0.1);
  // Each step covers speed * dt = 0.7 * 0.1 = 0.07 of the remaining way. Going towards 0 from 0.3,
  // it takes off 0.021 and leaves 0.279.
  EXPECT_NEAR(w.waveFadeVal, 0.3f - 0.3f * 0.07f, 1e-6f);
  // After a step in which the agent ran, the slot holds the agent's own instance, so this pointer
  // differs from shared[1].
  engine::Material* mine = renderer->sharedMaterials()[1].get();
  EXPECT_TRUE(renderer->IsInstanceMaterial(mine));
  EXPECT_EQ(mine->GetColor("_ShoreWaveColor"), engine::Color::Lerp(w.waveFadeColor, w.waveOriginColor, w.waveFadeVal));
  EXPECT_EQ(shared[1]->GetColor("_ShoreWaveColor"), engine::Color(0.2f, 0.5f, 1, 1));  // the shared one untouched

  w.waveFadeVal = 0;
  // A previous value below what the slide reaches makes the wave count as rising, so the fade
  // starts from 0 and covers 0.07 of the way to waveFadeToVal.
  w.waveSlideVal_prev = -5;  // rising
  world.Step(0.1);
  EXPECT_NEAR(w.waveFadeVal, w.waveFadeToVal * 0.07f, 1e-6f);
}

// The chosen axis gets the signed scale and slide, while the other keeps its authored texture
// scale and gets the spread as its offset. With no direction the scale is 1 and the offsets are 0.
// The cases share one agent and material, so each must overwrite what the one before it wrote.
TEST_F(Shore, EachDirectionWritesItsScaleAndOffsets) {
  struct Case {
    XWaterShoreUvDir dir;
    bool reverse;
  };
  world.Step(0.02);
  for (Case c : {Case{XWaterShoreUvDir::ShoreWaveDirNone, false}, Case{XWaterShoreUvDir::ShoreWaveDirUvX, true},
                 Case{XWaterShoreUvDir::ShoreWaveDirUvY, false}}) {
    XWaterShoreWaveAgent* agent = Agent(2);
    agent->waveArgs.waveUvDir = c.dir;
    agent->waveArgs.waveUvDirReverse = c.reverse;
    world.Step(0.3);
    // Read after the step, so the expected numbers come from the same scale and slide values that
    // the agent has just used.
    const XWaterShoreWaveSettings& w = agent->waveArgs;
    engine::Material* m = renderer->sharedMaterials()[2].get();
    const float sign = c.reverse ? -1.0f : 1.0f;
    const float scale = engine::Mathf::Lerp(w.waveScaleMin, w.waveScaleMax, w.waveScaleVal);
    const float slide = engine::Mathf::Lerp(w.waveSlideMin, w.waveSlideMax, w.waveSlideVal);
    const float tex = w.waveTexUvSpread * 2, mask = w.waveMaskUvSpread * 2;
    Vector2 texScale{1, 1}, texOffset{0, 0}, maskOffset{0, 0};
    if (c.dir == XWaterShoreUvDir::ShoreWaveDirUvX) {
      texScale = {sign * scale, 3};
      // The slide counts twice for the texture and half for the mask. A reversed slide of 0.25
      // gives -0.5 and -0.125. The factor is 2 on the y axis as well, although the authored y
      // scale is 3.
      texOffset = {2 * sign * slide, tex};
      maskOffset = {0.5f * sign * slide, mask};
    } else if (c.dir == XWaterShoreUvDir::ShoreWaveDirUvY) {
      texScale = {2, sign * scale};
      texOffset = {tex, 2 * sign * slide};
      maskOffset = {mask, 0.5f * sign * slide};
    }
    EXPECT_EQ(m->GetTextureScale("_ShoreWaveTex"), texScale) << static_cast<int>(c.dir);
    EXPECT_EQ(m->GetTextureOffset("_ShoreWaveTex"), texOffset) << static_cast<int>(c.dir);
    EXPECT_EQ(m->GetTextureOffset("_ShoreWaveMask"), maskOffset) << static_cast<int>(c.dir);
  }
}

// Authored materials may be drawn by other renderers, so destroying a shore may destroy only
// instances. The first half covers agents that made none, the second agents that did.
TEST_F(Shore, DestroyingAShoreDestroysOnlyTheInstancesItsAgentsMade) {
  // Another renderer draws with the same authored materials.
  engine::MeshRenderer* other = RendererOn(GameObject::Create("other shore"));
  other->set_sharedMaterials(shared);
  world.Step(0.02);  // the shore starts and makes its agents
  shore->set_enabled(false);  // they never run
  world.Step(0.02);
  engine::DestroyImmediate(shore);
  world.Step(0.02);
  for (const auto& m : shared) EXPECT_FALSE(m->IsDestroyed()) << m->name();
  EXPECT_EQ(other->sharedMaterials(), shared);

  // A shore whose agents ran: its instances go, the shared materials stay.
  auto* again = shoreObj->AddComponent<XWaterShoreWaveMeta>();
  world.Step(0.02);
  // The first step makes the agents and this one lets them run, so that every slot holds an
  // instance before the shore is destroyed.
  world.Step(0.02);
  // A copy of the list, whose shared pointers keep the material objects readable for the
  // IsDestroyed checks below.
  const auto instances = renderer->sharedMaterials();
  ASSERT_EQ(instances.size(), 3u);
  for (const auto& m : instances) ASSERT_TRUE(renderer->IsInstanceMaterial(m.get()));
  engine::DestroyImmediate(again);
  world.Step(0.02);
  for (const auto& m : instances) EXPECT_TRUE(m->IsDestroyed()) << m->name();
  for (const auto& m : shared) EXPECT_FALSE(m->IsDestroyed()) << m->name();
}

}  // namespace
