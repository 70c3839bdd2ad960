/*
 * Walks agents over a floor with a wall, frame by frame, and checks where they end up and how they
 * got there. The fixture owns the world and the scene but adds the mesh only on request, so a test
 * can start an agent with or without one. The shared walking loop checks each step for speed and
 * wall crossings; the tests add the end position, stopping, late meshes, hand moves and the height
 * offset.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/tests/NavTestKit.h"

namespace {

using engine::NavMesh;
using engine::NavMeshAgent;
using engine::Vector3;

constexpr double kDt = 1.0 / 30;

struct Agents : ::testing::Test {
  engine::World world;
  navtest::FloorWithWall scene;
  engine::NavMeshDataInstance instance;

  void AddMesh() { instance = NavMesh::AddNavMeshData(scene.Build()); }
  NavMeshAgent* MakeAgent(Vector3 at) {
    auto* go = engine::GameObject::Create("walker");
    go->transform()->set_position(at);
    return go->AddComponent<NavMeshAgent>();
  }
  // Steps until the agent stands still; checks every frame's move against the wall and the speed.
  int Walk(NavMeshAgent* agent, int maxFrames = 600) {
    int frames = 0;
    Vector3 last = agent->transform()->position();
    // Three still frames in a row end the walk, so a single frame without movement does not; the
    // frame limit ends it for an agent that never rests.
    int still = 0;
    while (frames < maxFrames && still < 3) {
      world.Step(kDt);
      ++frames;
      const Vector3 now = agent->transform()->position();
      EXPECT_FALSE(navtest::ThroughWall(last, now)) << "frame " << frames;
      // At speed 4 a frame may cover 4 / 30, about 0.133 units; the 0.001 absorbs rounding.
      EXPECT_LE(Vector3::Distance(last, now), agent->speed * kDt + 1e-3) << "frame " << frames;
      still = Vector3::Distance(last, now) < 1e-5f ? still + 1 : 0;
      last = now;
    }
    return frames;
  }
};

TEST_F(Agents, AnAgentWalksRoundTheWallAtItsSpeedAndStopsAtTheDestination) {
  AddMesh();
  NavMeshAgent* agent = MakeAgent({-5, 0, -5});
  EXPECT_TRUE(agent->isOnNavMesh());
  agent->speed = 4;
  ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
  EXPECT_TRUE(agent->hasPath());
  EXPECT_NEAR(agent->destination().z, 5, 0.05f);
  const int frames = Walk(agent);
  const Vector3 end = agent->transform()->position();
  EXPECT_NEAR(end.x, -5, 0.05f);
  EXPECT_NEAR(end.z, 5, 0.05f);
  EXPECT_NEAR(agent->remainingDistance(), 0, 0.05f);
  // More than 20 units round the wall's end at 4 a second.
  EXPECT_GT(frames * kDt, 20.0 / 4);
}

TEST_F(Agents, StoppingDistanceStopAndResume) {
  AddMesh();
  NavMeshAgent* agent = MakeAgent({-8, 0, -5});
  agent->stoppingDistance = 2;
  agent->SetDestination({8, 0, -5});
  world.StepFrames(10, kDt);
  const Vector3 at = agent->transform()->position();
  agent->set_isStopped(true);
  world.StepFrames(10, kDt);
  EXPECT_EQ(agent->transform()->position(), at);
  EXPECT_TRUE(agent->hasPath());
  agent->Resume();
  Walk(agent);
  // The way is straight, so stopping 2 short of x = 8 leaves the agent near x = 6.
  EXPECT_NEAR(Vector3::Distance(agent->transform()->position(), {8, 0, -5}), 2, 0.05f);
}

TEST_F(Agents, WithoutAMeshAnAgentStandsAndStartsOnceOneIsAdded) {
  NavMeshAgent* agent = MakeAgent({-5, 0, -5});
  EXPECT_FALSE(agent->isOnNavMesh());
  agent->SetDestination({-5, 0, 5});
  world.StepFrames(30, kDt);
  EXPECT_EQ(agent->transform()->position(), Vector3(-5, 0, -5));
  AddMesh();
  world.Step(0);  // binds to the mesh where it stands
  Walk(agent);
  EXPECT_NEAR(agent->transform()->position().z, 5, 0.05f);
  // The mesh removed: the agent stands again.
  instance.Remove();
  agent->SetDestination({-5, 0, -5});
  world.StepFrames(10, kDt);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_NEAR(agent->transform()->position().z, 5, 0.05f);
}

TEST_F(Agents, AnAgentMovedByHandWalksOnFromWhereItWasPut) {
  AddMesh();
  NavMeshAgent* agent = MakeAgent({-5, 0, -5});
  agent->SetDestination({-5, 0, -8});
  world.Step(kDt);
  agent->transform()->set_position({-5, 0, 8});  // across the wall
  // A step of no time lets the agent take up its new place without walking. The jump is over
  // before Walk reads its first position, so it is not judged as a move through the wall.
  world.Step(0);
  EXPECT_NEAR(agent->transform()->position().z, 8, 0.05f);
  Walk(agent);
  EXPECT_NEAR(agent->transform()->position().z, -8, 0.05f);
}

TEST_F(Agents, BaseOffsetRaisesTheObjectAboveTheMesh) {
  AddMesh();
  NavMeshAgent* agent = MakeAgent({-5, 0, -5});
  agent->set_baseOffset(1);
  // Checked before any step: the setter itself has to move the object up.
  EXPECT_NEAR(agent->transform()->position().y, 1, 0.1f);
  agent->SetDestination({-2, 0, -5});
  Walk(agent);
  EXPECT_NEAR(agent->transform()->position().y, 1, 0.1f);
  EXPECT_NEAR(agent->transform()->position().x, -2, 0.05f);
}

}  // namespace
