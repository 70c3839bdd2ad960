/*
 * Runs one test component in each of its modes in a world stepped at a fixed frame length: agents
 * sent round a list of targets, an agent sent to a clicked point and over a link, and an obstacle
 * swung to and fro. A test builds its objects, calls Make to switch the component on, then steps
 * frames and compares positions, destinations and times. The object tree has to be complete before
 * Make, because the component has its agents and targets by the time Make returns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ai/XNavMeshUTest.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/nav/tests/NavTestKit.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr double kDt = 1.0 / 60;

struct TestComponent : ::testing::Test {
  engine::World world;
  navtest::FloorWithWall scene;

  void AddFloor() { engine::NavMesh::AddNavMeshData(scene.Build()); }
  // The object is inactive while the component is added, so testMode is in place before the
  // component first becomes active; otherwise it would start in its default mode.
  XNavMeshUTest* Make(GameObject* go, XNavMeshUTestMode mode) {
    go->SetActive(false);
    auto* t = go->AddComponent<XNavMeshUTest>();
    t->testMode = mode;
    go->SetActive(true);
    return t;
  }
};

// The walkers hang directly under the root and the targets under a child of their own; the two
// counts after Make show that the component keeps them apart.
TEST_F(TestComponent, RootModeSendsItsAgentsToTheTargetsInTurn) {
  AddFloor();
  GameObject* root = GameObject::Create("root");
  std::vector<engine::NavMeshAgent*> walkers;
  for (int i = 0; i < 2; ++i) {
    GameObject* w = GameObject::Create("walker");
    w->transform()->SetParent(root->transform());
    w->transform()->set_position({-8.0f + i, 0, -8});
    walkers.push_back(w->AddComponent<engine::NavMeshAgent>());
  }
  GameObject* targets = GameObject::Create("targets");
  targets->transform()->SetParent(root->transform());
  const Vector3 spots[] = {{8, 0, -8}, {8, 0, 8}, {-8, 0, 8}};
  for (Vector3 p : spots) {
    GameObject* t = GameObject::Create("t");
    t->transform()->SetParent(targets->transform());
    t->transform()->set_position(p);
  }
  XNavMeshUTest* test = Make(root, XNavMeshUTestMode::TestRoot);
  EXPECT_EQ(test->agents.size(), 2u);
  ASSERT_EQ(test->targets.size(), 3u);
  // The first frame already picks target 0; the 8 seconds apply only between targets.
  world.Step(kDt);
  EXPECT_EQ(test->targetCurIndex, 0);
  EXPECT_NEAR(walkers[0]->destination().x, 8, 0.05f);
  EXPECT_NEAR(walkers[0]->destination().z, -8, 0.05f);
  // Every 8 seconds the next target: 1, 2, then 0 again.
  for (int expected : {1, 2, 0}) {
    const int before = test->targetCurIndex;
    int frames = 0;
    // 8 s are 480 frames at 1/60 s, so the limit of 1000 only keeps an index that never changes
    // from looping forever.
    while (test->targetCurIndex == before && frames < 1000) {
      world.Step(kDt);
      ++frames;
    }
    EXPECT_EQ(test->targetCurIndex, expected);
    EXPECT_NEAR(frames * kDt, 8, 2 * kDt);
    // The second walker is checked here and the first above, so both are seen to get the target.
    EXPECT_NEAR(walkers[1]->destination().z, spots[expected].z, 0.05f);
  }
}

TEST_F(TestComponent, RootModeWithoutTargetsMovesNothing) {
  AddFloor();
  GameObject* root = GameObject::Create("root");
  GameObject* w = GameObject::Create("walker");
  w->transform()->SetParent(root->transform());
  w->transform()->set_position({-8, 0, -8});
  w->AddComponent<engine::NavMeshAgent>();
  XNavMeshUTest* test = Make(root, XNavMeshUTestMode::TestRoot);
  world.StepFrames(30, kDt);
  // -1 means no target chosen yet; with nothing to choose from it stays that way.
  EXPECT_EQ(test->targetCurIndex, -1);
  EXPECT_NEAR(w->transform()->position().x, -8, 0.05f);
}

TEST_F(TestComponent, AgentModeSendsTheAgentToTheClickedPointUnlessShiftIsHeld) {
  AddFloor();
  GameObject* ground = GameObject::Create("ground");
  ground->transform()->set_position({0, -0.05f, 0});
  // The click is resolved by a ray cast against colliders, so the navigation floor alone would not
  // be hit. The box is 0.1 thick and centred at -0.05, which puts its top at height 0, level with
  // that floor.
  ground->AddComponent<engine::BoxCollider>()->set_size({20, 0.1f, 20});
  GameObject* cam = GameObject::Create("camera");
  cam->AddComponent<engine::Camera>();
  cam->set_tag("MainCamera");
  cam->transform()->set_position({3, 20, -6});
  // Turned 90 degrees about x, the camera looks straight down, so a ray through the screen centre
  // lands below it at x = 3, z = -6.
  cam->transform()->set_rotation(engine::Quaternion::Euler(90, 0, 0));
  GameObject* walker = GameObject::Create("walker");
  walker->transform()->set_position({-5, 0, -5});
  walker->AddComponent<engine::NavMeshAgent>();
  XNavMeshUTest* test = Make(walker, XNavMeshUTestMode::TestAgent);
  ASSERT_TRUE(test->navMeshAgent);
  // The component turns automatic crossing off so that it can move the agent over links itself, as
  // the parabola test needs.
  EXPECT_FALSE(test->navMeshAgent->autoTraverseOffMeshLink);
  world.Step(kDt);
  const Vector3 centre{engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f, 0};
  engine::Input::InjectMousePosition(centre);

  engine::Input::InjectKeyDown(engine::KeyCode::LeftShift);
  engine::Input::InjectKeyDown(engine::KeyCode::Mouse0);
  world.Step(kDt);
  EXPECT_FALSE(test->navMeshAgent->hasPath());
  // Both keys go up and a frame passes, so the press that follows counts as a new one, without
  // shift.
  engine::Input::InjectKeyUp(engine::KeyCode::Mouse0);
  engine::Input::InjectKeyUp(engine::KeyCode::LeftShift);
  world.Step(kDt);

  engine::Input::InjectKeyDown(engine::KeyCode::Mouse0);
  world.Step(kDt);
  EXPECT_TRUE(test->navMeshAgent->hasPath());
  EXPECT_NEAR(test->raycastHitInfo.point.x, 3, 0.01f);
  EXPECT_NEAR(test->raycastHitInfo.point.z, -6, 0.01f);
  EXPECT_NEAR(test->navMeshAgent->destination().x, 3, 0.05f);
}

TEST_F(TestComponent, AParabolaCarriesTheAgentOverALinkPeakingTwoAboveTheLine) {
  // Two floors with a gap between x = -1 and x = 1, joined by a link.
  auto left = navtest::QuadMesh(-10, -5, -1, 5), right = navtest::QuadMesh(1, -5, 10, 5);
  // The link's ends lie half a unit inside the floor edges at -1 and 1, because the baked surface
  // stops short of those edges.
  GameObject* a = GameObject::Create("a");
  a->transform()->set_position({-1.5f, 0, 0});
  GameObject* b = GameObject::Create("b");
  b->transform()->set_position({1.5f, 0, 0});
  auto* link = GameObject::Create("link")->AddComponent<engine::OffMeshLink>();
  link->startTransform = a->transform();
  link->endTransform = b->transform();
  std::vector<engine::NavMeshBuildSource> sources(2);
  // The sources take plain pointers, so left and right have to keep the meshes alive until the
  // build has returned.
  sources[0].sourceObject = left.get();
  sources[1].sourceObject = right.get();
  auto data = engine::NavMeshBuilder::BuildNavMeshData(engine::NavMesh::GetSettingsByID(0), sources,
                                                       engine::Bounds({}, {20, 6, 10}), {}, {});
  ASSERT_TRUE(data);
  engine::NavMesh::AddNavMeshData(data);

  GameObject* walker = GameObject::Create("walker");
  walker->transform()->set_position({-5, 0, 0});
  auto* agent = walker->AddComponent<engine::NavMeshAgent>();
  XNavMeshUTest* test = Make(walker, XNavMeshUTestMode::TestAgent);
  ASSERT_EQ(test->m_Method, OffMeshLinkMoveMethod::Parabola);
  world.Step(kDt);
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  int frames = 0;
  // From x = -5 to the link is about 3.5 units; 300 frames allow 5 s for it.
  while (!agent->isOnOffMeshLink() && frames < 300) {
    world.Step(kDt);
    ++frames;
  }
  ASSERT_TRUE(agent->isOnOffMeshLink());
  const engine::OffMeshLinkData l = agent->currentOffMeshLinkData();
  EXPECT_NEAR(l.startPos.x, -1.5f, 0.25f);  // snapped onto the eroded floor edge
  EXPECT_NEAR(l.endPos.x, 1.5f, 0.25f);
  // The crossing: the highest point above the straight line and when it came.
  float peak = 0, peakAt = 0, elapsed = 0;
  while (agent->isOnOffMeshLink() && elapsed < 2) {
    world.Step(kDt);
    elapsed += static_cast<float>(kDt);
    // Both floors have the same height, so the straight line between the link's ends is level and
    // the height above its start is the height above the line.
    const float lift = walker->transform()->position().y - l.startPos.y;
    if (lift > peak) {
      peak = lift;
      peakAt = elapsed;
    }
  }
  EXPECT_FALSE(agent->isOnOffMeshLink());
  EXPECT_NEAR(peak, 2, 0.01f);
  // A parabola peaks in its middle, so a peak at 0.25 s means a crossing of about half a second.
  EXPECT_NEAR(peakAt, 0.25f, 2 * kDt);
  // No new destination is given: after the crossing the agent must go on by itself to x = 5, with
  // 200 frames, about 3.3 s, to get there.
  for (int i = 0; i < 200; ++i) world.Step(kDt);
  EXPECT_NEAR(walker->transform()->position().x, 5, 0.05f);
}

TEST_F(TestComponent, ObstacleModeSwingsTheObstacleAndResetsItsCarving) {
  AddFloor();
  GameObject* go = GameObject::Create("swing");
  go->transform()->set_position({-5, 0, -5});
  auto* obstacle = go->AddComponent<engine::NavMeshObstacle>();
  XNavMeshUTest* test = Make(go, XNavMeshUTestMode::TestNavMeshObsolete);
  EXPECT_EQ(test->obstacle.Get(), obstacle);
  float lo = 1e9f, hi = -1e9f;
  std::vector<float> resets;
  // No reset happens at a negative time, so -1 lets the first value seen be recorded as a reset.
  float lastReset = -1;
  for (int i = 0; i < 6 * 60; ++i) {
    world.Step(kDt);
    const Vector3 p = go->transform()->position();
    EXPECT_NEAR(p.x, -5, 1e-4f);
    lo = std::min(lo, p.z);
    hi = std::max(hi, p.z);
    const float now = engine::Time::time();
    // The swing is a sine of period 3 s and reach 4 about the starting z of -5. At 0.75 s the sine
    // is 1 and z is -1; at 2.25 s it is -1 and z is -9. The 360 frames cover two full periods, so
    // both ends are reached.
    EXPECT_NEAR(p.z, -5 + 4 * std::sin(now * 2 * engine::Mathf::PI / 3), 1e-3f);
    if (test->carveTime != lastReset) {
      resets.push_back(test->carveTime);
      lastReset = test->carveTime;
    }
  }
  EXPECT_NEAR(lo, -9, 0.01f);
  EXPECT_NEAR(hi, -1, 0.01f);
  // A third reset would fall due 6 s after the first, just past the last frame of the loop.
  ASSERT_EQ(resets.size(), 2u);  // at the start and 3 s later
  EXPECT_NEAR(resets[1] - resets[0], 3, 2 * kDt);
  EXPECT_TRUE(obstacle->carving);
  EXPECT_FALSE(obstacle->carveOnlyStationary);
  EXPECT_FLOAT_EQ(obstacle->carvingMoveThreshold, 5);
  EXPECT_FLOAT_EQ(obstacle->carvingTimeToStationary, 3);
  EXPECT_TRUE(obstacle->carved());
}

TEST_F(TestComponent, TheMarkerIsDrawnOnlyOnceFinite) {
  XNavMeshUTest* test = Make(GameObject::Create("t"), XNavMeshUTestMode::TestRoot);
  // The list of drawn shapes is shared by the whole process, so it is emptied before the check and
  // again at the end.
  engine::Gizmos::Clear();
  test->OnDrawGizmos();
  EXPECT_TRUE(engine::Gizmos::Drawn().empty());
  // Until it is given a value, randPos is not finite, and the call above has to skip it.
  test->randPos = {1, 2, 3};
  test->OnDrawGizmos();
  ASSERT_EQ(engine::Gizmos::Drawn().size(), 1u);
  EXPECT_EQ(engine::Gizmos::Drawn()[0].a, Vector3(1, 2, 3));
  EXPECT_EQ(engine::Gizmos::Drawn()[0].b, Vector3(1, 1, 1));
  EXPECT_EQ(engine::Gizmos::Drawn()[0].color.g, 1);
  engine::Gizmos::Clear();
}

}  // namespace
