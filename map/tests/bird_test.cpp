// Bird steering: the force each behaviour asks for, what the frame does with it (backward part
// dropped, horizontal part added to the body, speed capped), and a bird without target, switched
// off, or chasing a free bird that is not there.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "map/BirdAction.h"

namespace {

using engine::Vector3;

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

struct BirdTest : ::testing::Test {
  engine::World world;
  engine::GameObject* flock = nullptr;
  engine::GameObject* goal = nullptr;
  BirdAction* bird = nullptr;
  engine::Rigidbody* body = nullptr;

  const float fixedStep = engine::Time::fixedDeltaTime();

  BirdTest() {
    flock = engine::GameObject::Create("Flock");
    goal = engine::GameObject::Create("Goal");
    bird = AddBird("Bird", {});
    body = bird->rigid.Get();
  }
  ~BirdTest() override { engine::Time::set_fixedDeltaTime(fixedStep); }
  BirdAction* AddBird(const char* name, Vector3 at) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(flock->transform(), false);
    go->transform()->set_position(at);
    go->AddComponent<engine::Rigidbody>();
    auto* b = go->AddComponent<BirdAction>();
    world.Step(0.0);  // Start: the body and the flock are found
    return b;
  }
  // One frame's update only: the force the bird adds, before any physics step takes it.
  Vector3 ForceOfOneUpdate() {
    const Vector3 before = body->accumulatedForce();
    engine::Time::set_fixedDeltaTime(1000);  // no fixed step in this frame
    world.Step(0.01);
    return body->accumulatedForce() - before;
  }
};

TEST_F(BirdTest, SteeringForces) {
  goal->transform()->set_position({3, 0, 0});
  ExpectNear(bird->Arrive({3, 0, 0}), {2, 0, 0}, "arrive from 3 asks for speed 2, below the maximum");
  ExpectNear(bird->Arrive({}), {}, "arrive at the target");
  ExpectNear(bird->Seek({0, 0, 5}), {0, 0, 3}, "seek at full speed");
  ExpectNear(bird->Flee({0, 0, 2}), {0, 0, -3}, "flee from near");
  ExpectNear(bird->Flee({0, 0, 3.01f}), {}, "flee beyond 3: nothing");
  body->set_velocity({0, 0, 1});
  // The forward part is cut to the maximum speed, the turning part to the maximum turn.
  bird->maxTurnSpeed = 2;
  ExpectNear(bird->CustomSeek({5, 0, 10}), {2, 0, 3}, "custom seek ahead");
  ExpectNear(bird->CustomSeek({1, 0, -4}), {1, 0, -1.5f}, "custom seek behind: the forward part cut, then halved");
}

TEST_F(BirdTest, PursuitLeadsTheEvaderAndSeeksItWhenBothMoveAlike) {
  auto* evader = engine::GameObject::Create("FreeBird");
  evader->transform()->set_position({0, 0, 10});
  auto* evaderBody = evader->AddComponent<engine::Rigidbody>();
  evaderBody->set_velocity({1, 0, 0});
  body->set_velocity({0, 0, 0});
  // T = 10 / 1: the evader will be at (10, 0, 10).
  ExpectNear(bird->Persuit(evader), Vector3(10, 0, 10).normalized() * 3, "lead");
  body->set_velocity({1, 0, 0});
  const Vector3 alike = bird->Persuit(evader);
  ExpectNear(alike, Vector3(0, 0, 3) - Vector3(1, 0, 0), "both alike: seek where it is");
}

TEST_F(BirdTest, TheFrameAddsTheForwardAndSidewaysPartsOnlyAndCapsTheSpeed) {
  bird->target = goal;
  bird->SetActive(true);
  bird->flyType = FlyType::Seek;
  // Seeking straight back while flying forward: the whole force points against the velocity.
  goal->transform()->set_position({0, 5, -10});
  body->set_velocity({0, 0, 2});
  ExpectNear(ForceOfOneUpdate(), {}, "backward part dropped");
  // Up and to the side: the side part stays, the height goes.
  goal->transform()->set_position({10, 10, 0});
  body->set_velocity({0, 0, 2});
  const Vector3 f = ForceOfOneUpdate();
  EXPECT_GT(f.x, 0);
  EXPECT_EQ(f.y, 0);
  // Too fast: cut to the maximum.
  body->set_velocity({0, 0, 10});
  ForceOfOneUpdate();
  EXPECT_NEAR(body->velocity().magnitude(), 3, 1e-4);
  EXPECT_GT(bird->transform()->forward().z, 0.99f);  // turning gently towards the velocity
}

TEST_F(BirdTest, FleeingBeyondReachDriftsAndASwitchedOffBirdStopsDead) {
  bird->target = goal;
  bird->SetActive(true);
  bird->flyType = FlyType::Flee;
  goal->transform()->set_position({0, 0, 4});
  body->set_velocity({1, 0, 0});
  ExpectNear(ForceOfOneUpdate(), {}, "no force beyond 3");
  ExpectNear(body->velocity(), {1, 0, 0}, "keeps drifting");
  bird->SetActive(false);
  ForceOfOneUpdate();
  ExpectNear(body->velocity(), {}, "switched off");
  bird->SetActive(true);
  bird->target = nullptr;
  body->set_velocity({1, 0, 0});
  ForceOfOneUpdate();
  ExpectNear(body->velocity(), {}, "no target");
}

TEST_F(BirdTest, WithoutTheFreeBirdPursuitKeepsTheLastForce) {
  bird->target = goal;
  bird->SetActive(true);
  bird->flyType = FlyType::Persuit;
  auto* evader = engine::GameObject::Create("FreeBird");
  evader->transform()->set_position({10, 0, 0});
  const Vector3 chase = ForceOfOneUpdate();
  EXPECT_GT(chase.x, 0);
  engine::DestroyImmediate(evader);
  body->set_velocity({});
  ExpectNear(ForceOfOneUpdate(), chase, "the last frame's force");
}

TEST_F(BirdTest, FlockingFollowsTheNeighboursWithinReach) {
  bird->transform()->set_position({0, 0, -40});
  BirdAction* near = AddBird("Near", {2, 0, 0});
  AddBird("Far", {50, 0, 0});
  BirdAction* late = AddBird("Late", {});
  // Each bird found the flock as it was when it started.
  EXPECT_EQ(bird->OtherBirds.size(), 1u);
  EXPECT_EQ(late->OtherBirds.size(), 4u);
  near->rigid->set_velocity({0, 0, 4});
  late->rigid->set_velocity({0, 0, 4});
  const Vector3 f = late->Flocking();
  ASSERT_EQ(late->neighbours.size(), 1u);  // itself excluded, the others out of reach
  EXPECT_EQ(late->neighbours[0].Get(), near->gameObject());
  // Alignment (0, 0, 1) plus twice the seek of the neighbour's place: (3, 0, 0) - (0, 0, 4).
  ExpectNear(f, {6, 0, -7}, "flock");
  bird->OtherBirds.clear();
  ExpectNear(bird->Flocking(), {}, "no flock");
}

}  // namespace
