/*
 * Drives a navigation-backed mover frame by frame over a floor with a wall, and checks when its
 * moves end and which callbacks run. The fixture adds the mesh, places one model at (-5, 0, -5)
 * and steps once, so that the mover holds its agent before a test asks for a move. Tests then
 * request a move with a recording callback, step the world until isMove drops, and compare the
 * shared calls list with the final position.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/tests/NavTestKit.h"
#include "map/XModelAgent.h"

namespace {

using engine::Vector3;
using script::sys::Action;

constexpr double kDt = 1.0 / 30;

struct ModelAgents : ::testing::Test {
  engine::World world;
  navtest::FloorWithWall scene;
  engine::NavMeshAgent* nav = nullptr;
  XModelAgent* agent = nullptr;
  std::vector<std::string> calls;

  void SetUp() override {
    engine::NavMesh::AddNavMeshData(scene.Build());
    auto* go = engine::GameObject::Create("model");
    go->transform()->set_position({-5, 0, -5});
    nav = go->AddComponent<engine::NavMeshAgent>();
    nav->speed = 5;
    agent = go->AddComponent<XModelAgent>();
    world.Step(kDt);  // starts: takes the agent
  }
  XModelAgent::Complete Record(std::string name) {
    return Action::Native([this, name] { calls.push_back(name); });
  }
  // Frames until the move ends (or the limit), checking each frame's step against the wall.
  int RunUntilIdle(int limit = 600) {
    int frames = 0;
    Vector3 last = agent->transform()->position();
    // The limit turns a move that does not finish into a failed expectation instead of a hang: 600
    // frames at kDt are 20 s.
    while (agent->isMove && frames < limit) {
      world.Step(kDt);
      ++frames;
      EXPECT_FALSE(navtest::ThroughWall(last, agent->transform()->position())) << frames;
      last = agent->transform()->position();
    }
    return frames;
  }
};

TEST_F(ModelAgents, StartTakesTheAgentWithLowQualityAvoidance) {
  EXPECT_EQ(agent->navAgent.Get(), nav);
  EXPECT_EQ(nav->obstacleAvoidanceType, engine::ObstacleAvoidanceType::LowQualityObstacleAvoidance);
}

TEST_F(ModelAgents, WalksRoundTheWallToThePointAndCallsBackOnce) {
  agent->MoveToPosition(-5, 0, 5, Record("done"));
  EXPECT_TRUE(agent->isMove);
  EXPECT_EQ(agent->targetPosition, Vector3(-5, 0, 5));
  const int frames = RunUntilIdle();
  EXPECT_FALSE(agent->isMove);
  EXPECT_EQ(calls, std::vector<std::string>{"done"});
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), {-5, 0, 5}), 0.1f + 0.05f);
  // At speed 5 the straight 10 units would take about 2 s. Needing more than 20 / 5 = 4 s, over
  // 120 frames, shows that the path went round.
  EXPECT_GT(frames * kDt, 20.0 / 5);  // the way round, not the straight 10
  world.StepFrames(10, kDt);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(nav->isStopped());
}

TEST_F(ModelAgents, ADestinationWithinStoppingDistanceCompletesOnTheNextFrame) {
  nav->stoppingDistance = 1;
  const Vector3 at = agent->transform()->position();
  // The point is 1.05 away, 0.05 beyond the stopping distance of 1, and a single frame must still
  // finish the move.
  agent->MoveToPosition(at.x + 1.05f, at.y, at.z, Record("near"));
  world.Step(kDt);
  EXPECT_FALSE(agent->isMove);
  EXPECT_EQ(calls, std::vector<std::string>{"near"});
  world.StepFrames(5, kDt);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ModelAgents, FollowsAMovingTargetAndCompletesWhenCloseEnough) {
  auto* target = engine::GameObject::Create("target");
  target->transform()->set_position({5, 0, -5});
  agent->MoveToTrans(target->transform(), Record("caught"));
  EXPECT_EQ(agent->targetTransform.Get(), target->transform());
  // The target walks away along z at 2 a second for 2 s; the agent keeps going after it.
  for (int i = 0; i < 60; ++i) {
    // 2 units a second over 60 frames of 1/30 s moves the target 4 units, from z -5 to z -9.
    target->transform()->set_position(target->transform()->position() + Vector3(0, 0, -2 * kDt));
    world.Step(kDt);
    ASSERT_TRUE(agent->isMove) << i;
  }
  // The target was moved before the last step, so equality shows that the step read its new
  // position rather than the one from the request.
  EXPECT_EQ(agent->targetPosition, target->transform()->position());
  RunUntilIdle();
  EXPECT_EQ(calls, std::vector<std::string>{"caught"});
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), target->transform()->position()), 0.15f);
  EXPECT_FALSE(agent->targetTransform);
}

TEST_F(ModelAgents, ASecondRequestReplacesTheCallback) {
  agent->MoveToPosition(5, 0, -5, Record("first"));
  world.StepFrames(3, kDt);
  // Replacing a move that is three frames old must not run its callback, neither now nor when the
  // second move arrives.
  agent->MoveToPosition(-5, 0, -8, Record("second"));
  RunUntilIdle();
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(ModelAgents, MoveStopWithoutCompletingNeverCalls) {
  agent->MoveToPosition(-5, 0, -8, Record("dropped"));
  world.StepFrames(3, kDt);
  agent->MoveStop(false);
  EXPECT_FALSE(agent->isMove);
  EXPECT_FALSE(agent->hasCompleteAction());
  // The position is taken after the stop and compared exactly one second later, so even a short
  // glide would fail.
  const Vector3 at = agent->transform()->position();
  world.StepFrames(30, kDt);
  EXPECT_EQ(agent->transform()->position(), at);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ModelAgents, AMoveChainedFromTheCallbackStands) {
  agent->MoveToPosition(-5, 0, -8, Action::Native([this] {
    calls.push_back("A");
    // This request arrives while the first move is completing. isMove has to be true again when
    // RunUntilIdle next tests it, so a mover that cleared its state after running the callback
    // would lose B.
    agent->MoveToPosition(-8, 0, -8, Record("B"));
  }));
  RunUntilIdle();
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), {-8, 0, -8}), 0.15f);
}

TEST_F(ModelAgents, WithoutANavigationAgentRequestsDoNothing) {
  auto* bare = engine::GameObject::Create("bare")->AddComponent<XModelAgent>();
  world.Step(kDt);
  bare->MoveToPosition(1, 0, 1, Record("never"));
  EXPECT_FALSE(bare->isMove);
  world.StepFrames(3, kDt);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
