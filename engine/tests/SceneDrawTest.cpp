// Queued mesh draws, instance materials, the random generator, look-at with an up vector and
// the time since the scene loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Random.h"
#include "engine/RenderLog.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using namespace engine;

// One mesh draw reduced to what the tests compare. The defaulted equality lets whole vectors of
// draws be compared at once, order included.
struct Draw {
  std::string camera, mesh;
  int layer;
  friend bool operator==(const Draw&, const Draw&) = default;
};

// Lists the mesh draws logged after mark, in log order. The mark is a value of
// RenderLog::appended() taken before the step under test; other kinds of pass are skipped.
std::vector<Draw> MeshDrawsSince(long long mark) {
  std::vector<Draw> out;
  for (const RenderRecord* r : RenderLog::Since(mark))
    if (r->kind == RenderPassKind::Mesh) out.push_back({r->camera, r->source, r->layer});
  return out;
}

// The default mask of -1 has every bit set, so such a camera sees all layers, while 1 << 5 sees
// layer 5 alone.
Camera* MakeCamera(const char* name, float depth, int mask = -1) {
  auto* cam = GameObject::Create(name)->AddComponent<Camera>();
  cam->set_depth(depth);
  cam->set_cullingMask(mask);
  return cam;
}

TEST(QueuedMeshDraws, AllCamerasThatSeeTheLayerRecordTheDrawForOneFrame) {
  World world;
  MakeCamera("Main", 0);
  MakeCamera("UI", 1, 1 << 5);
  auto mesh = std::make_shared<Mesh>();
  mesh->set_name("dome");
  auto material = Material::Create("QV/Sky");
  Matrix4x4 place = Matrix4x4::TRS({1, 2, 3}, Quaternion::identity(), Vector3::one());

  // Taken before anything is queued, so that the frame's records all lie after it.
  long long mark = RenderLog::appended();
  Graphics::DrawMesh(mesh.get(), place, material.get(), 0);
  Graphics::DrawMesh(mesh.get(), place, material.get(), 5);
  world.Step(0.02);
  // Cameras render by rising depth, so Main comes before UI. Main records both draws in the order
  // they were queued; UI, masked to layer 5, records the second.
  EXPECT_EQ(MeshDrawsSince(mark), (std::vector<Draw>{{"Main", "dome", 0}, {"Main", "dome", 5}, {"UI", "dome", 5}}));
  const RenderRecord* first = nullptr;
  for (const RenderRecord* r : RenderLog::Since(mark))
    if (r->kind == RenderPassKind::Mesh && !first) first = r;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->matrix, place);
  EXPECT_EQ(first->shader, "QV/Sky");
  // The step empties the queue once the cameras have rendered.
  EXPECT_EQ(Graphics::queuedMeshCount(), 0);

  mark = RenderLog::appended();
  world.Step(0.02);  // the draws were for one frame
  EXPECT_TRUE(MeshDrawsSince(mark).empty());
}

TEST(QueuedMeshDraws, ADrawForOneCameraGoesToItsNextRenderOnly) {
  World world;
  MakeCamera("Main", 0);
  Camera* moon = MakeCamera("Moon", 0);
  moon->set_enabled(false);  // renders on request
  auto mesh = std::make_shared<Mesh>();
  mesh->set_name("moon");
  auto material = Material::Create("QV/Moon");

  long long mark = RenderLog::appended();
  // Main also sees layer 0 and renders in the step below, but a draw made for moon must not reach
  // it.
  Graphics::DrawMesh(mesh.get(), Matrix4x4::identity(), material.get(), 0, moon);
  moon->Render();
  // The first Render used the draw up, so this one adds no record.
  moon->Render();
  world.Step(0.02);
  EXPECT_EQ(MeshDrawsSince(mark), (std::vector<Draw>{{"Moon", "moon", 0}}));

  // Not rendered within its frame, a draw is dropped; a destroyed mesh draws nothing.
  Graphics::DrawMesh(mesh.get(), Matrix4x4::identity(), material.get(), 0, moon);
  // moon is disabled, so the step doesn't render it and the waiting draw runs out with the frame.
  world.Step(0.02);
  auto gone = std::make_shared<Mesh>();
  Graphics::DrawMesh(gone.get(), Matrix4x4::identity(), material.get(), 0);
  // Destroyed while its draw is queued. gone still holds the C++ object, so what stops the draw is
  // its destroyed state.
  DestroyImmediate(gone.get());
  mark = RenderLog::appended();
  moon->Render();
  world.Step(0.02);
  EXPECT_TRUE(MeshDrawsSince(mark).empty());
}

TEST(InstanceMaterials, EachRendererGetsItsOwnCopiesOnceAndTheSharedOnesStay) {
  World world;
  auto shared = Material::Create("QV/Water");
  shared->set_name("Wave");
  shared->SetFloat("_Speed", 2);
  auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
  // An empty slot and the same material twice: the copies are made per slot, so the empty slot
  // stays null and the repeated material yields two separate copies.
  a->set_sharedMaterials({shared, nullptr, shared});
  b->set_sharedMaterials({shared});

  // Asking for materials() puts the copies in the renderer's slots, so from here on
  // sharedMaterials() returns them too.
  const auto first = a->materials();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[1], nullptr);
  EXPECT_NE(first[0], shared);
  EXPECT_NE(first[0], first[2]);
  EXPECT_EQ(first[0]->name(), "Wave (Instance)");
  EXPECT_EQ(first[0]->GetFloat("_Speed"), 2.0f);
  EXPECT_TRUE(a->IsInstanceMaterial(first[0].get()));
  EXPECT_FALSE(a->IsInstanceMaterial(shared.get()));
  EXPECT_EQ(a->materials(), first);  // the same copies again
  EXPECT_EQ(a->sharedMaterials(), first);

  // Writes to a's copy alone: the shared material keeps 2, and b, which never asked for copies,
  // still uses the shared one.
  first[0]->SetFloat("_Speed", 5);
  EXPECT_EQ(shared->GetFloat("_Speed"), 2.0f);
  EXPECT_EQ(b->sharedMaterial(), shared.get());
  EXPECT_FALSE(b->IsInstanceMaterial(first[0].get()));
}

TEST(EngineRandom, SeededDrawsRepeatAndStayInTheirRanges) {
  struct Case {
    float min, max;
  };
  // Includes equal bounds and reversed ones, so the range checks below sort the bounds first.
  for (Case c : {Case{-0.2f, 0.2f}, Case{0, 1}, Case{5, 5}, Case{3, 1}}) {
    Random::InitState(11);
    std::vector<float> run;
    for (int i = 0; i < 500; ++i) run.push_back(Random::Range(c.min, c.max));
    // The same seed again: the second run must repeat the first value for value, so nothing else
    // may draw between this and the loop.
    Random::InitState(11);
    for (float v : run) {
      EXPECT_EQ(Random::Range(c.min, c.max), v);
      EXPECT_GE(v, std::min(c.min, c.max));
      EXPECT_LE(v, std::max(c.min, c.max));
    }
    // With equal bounds only one value is possible. Elsewhere more than 400 different values in
    // 500 draws rule out a generator that is stuck or too coarse.
    if (c.max != c.min) {
      EXPECT_GT(std::set<float>(run.begin(), run.end()).size(), 400u) << c.min;
    }
  }
  std::set<int> ints;
  // Whole-number arguments pick the integer overload, which leaves out its upper bound: 3 to 6
  // gives 3, 4 and 5.
  for (int i = 0; i < 200; ++i) ints.insert(Random::Range(3, 6));
  EXPECT_EQ(ints, (std::set<int>{3, 4, 5}));
}

TEST(LookAt, TheUpVectorTurnsTheObjectAboutItsView) {
  World world;
  Transform* t = GameObject::Create("planet")->transform();
  t->set_position({0, 10, 0});
  // Looking straight down from (0, 10, 0), the view runs along the world's vertical, so a vertical
  // up vector could not settle the turn; forward does.
  t->LookAt(Vector3::zero(), Vector3::forward());
  EXPECT_LT((t->forward() - Vector3::down()).magnitude(), 1e-5f);
  EXPECT_LT((t->up() - Vector3::forward()).magnitude(), 1e-5f);
  t->set_position({0, 0, 10});
  // The view is now level, and the up vector turns the object upside down about it.
  t->LookAt(Vector3::zero(), Vector3::down());
  EXPECT_LT((t->forward() - Vector3::back()).magnitude(), 1e-5f);
  EXPECT_LT((t->up() - Vector3::down()).magnitude(), 1e-5f);
}

TEST(TimeSinceLevelLoad, CountsFromTheLastSingleLoad) {
  WorldOptions options;
  options.buildScenes = {"Assets/Scenes/Boot.unity", "Assets/Scenes/Map.unity"};
  World world(options);
  // With no scene loaded yet, the time counts from the start of the world.
  world.Step(1.5);
  EXPECT_DOUBLE_EQ(Time::timeSinceLevelLoadAsDouble(), 1.5);
  // A single load starts the count at 0 again, so the next step gives 0.25 and not 1.75.
  ASSERT_TRUE(SceneManager::LoadScene("Boot").isLoaded());
  world.Step(0.25);
  EXPECT_DOUBLE_EQ(Time::timeSinceLevelLoadAsDouble(), 0.25);
  SceneManager::LoadScene("Map", LoadSceneMode::Additive);  // an added scene keeps the count
  world.Step(0.25);
  EXPECT_DOUBLE_EQ(Time::timeSinceLevelLoadAsDouble(), 0.5);
}

TEST(ConstantCurve, HoldsItsValueInsideAndOutsideTheKeys) {
  const AnimationCurve c = AnimationCurve::Constant(0, 1, 0.1f);
  for (float t : {-3.0f, 0.0f, 0.4f, 1.0f, 2.0f}) EXPECT_FLOAT_EQ(c.Evaluate(t), 0.1f) << t;
  // Runs from value 2 at time 0 to value 4 at time 1. Outside the keys it holds the end values:
  // carrying the slope on would give 0 at -1 and 6 at 2.
  const AnimationCurve ramp = AnimationCurve::Linear(0, 2, 1, 4);
  EXPECT_FLOAT_EQ(ramp.Evaluate(-1), 2);
  EXPECT_FLOAT_EQ(ramp.Evaluate(2), 4);
}

}  // namespace
