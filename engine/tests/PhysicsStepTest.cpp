#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/tests/AllocCounter.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

// Writes "object kind other" for each trigger report its object hears.
class TriggerLog : public engine::MonoBehaviour {
 public:
  std::vector<std::string>* log = nullptr;
  std::function<void(Collider*)> onEnter;

 protected:
  void OnTriggerEnter(Collider* other) override {
    Write("enter", other);
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay(Collider* other) override { Write("stay", other); }
  void OnTriggerExit(Collider* other) override { Write("exit", other); }

 private:
  void Write(const char* kind, Collider* other) {
    const bool gone = !other || other->IsDestroyed();
    log->push_back(name() + " " + kind + " " + (gone ? std::string("(gone)") : other->name()));
  }
};

struct Body {
  GameObject* go;
  Collider* collider;
};

Body Ball(const char* name, Vector3 at, float radius, bool trigger, bool rigid,
          std::vector<std::string>* log) {
  GameObject* go = GameObject::Create(name);
  go->transform()->set_position(at);
  auto* c = go->AddComponent<SphereCollider>();
  c->set_radius(radius);
  c->set_isTrigger(trigger);
  if (rigid) go->AddComponent<Rigidbody>();
  if (log) go->AddComponent<TriggerLog>()->log = log;
  return {go, c};
}

constexpr double kFixed = 0.02;  // one fixed step per frame

TEST(PhysicsStep, RigidBodiesTakeTheirForcesEachFixedStep) {
  engine::World world;
  GameObject* go = GameObject::Create("body");
  auto* body = go->AddComponent<Rigidbody>();
  body->set_mass(2);
  body->AddForce({4, 0, 0});
  world.Step(kFixed);
  // v = F / m * dt = 0.04; then the body moves by v * dt.
  EXPECT_NEAR(body->velocity().x, 0.04f, 1e-6);
  EXPECT_NEAR(go->transform()->position().x, 0.0008f, 1e-7);
  EXPECT_EQ(body->accumulatedForce(), Vector3::zero());
  world.Step(kFixed);  // no force: the speed stays
  EXPECT_NEAR(body->velocity().x, 0.04f, 1e-6);
  EXPECT_NEAR(go->transform()->position().x, 0.0016f, 1e-7);
  world.Step(0.01);  // half a fixed step: no physics yet
  EXPECT_NEAR(go->transform()->position().x, 0.0016f, 1e-7);

  // Kinematic: neither the velocity nor forces move it, and the force does not wait for later.
  body->set_isKinematic(true);
  body->AddForce({100, 0, 0});
  world.Step(0.01 + kFixed);
  EXPECT_NEAR(go->transform()->position().x, 0.0016f, 1e-7);
  body->set_isKinematic(false);
  world.Step(kFixed);
  EXPECT_NEAR(body->velocity().x, 0.04f, 1e-6);
  // An inactive object's body is left alone.
  go->SetActive(false);
  world.StepFrames(5, kFixed);
  EXPECT_NEAR(go->transform()->position().x, 0.0024f, 1e-7);
}

TEST(PhysicsStep, TriggerContactsEnterStayAndExitToBothSides) {
  engine::World world;
  std::vector<std::string> log;
  Body gate = Ball("gate", {0, 0, 0}, 1, true, false, &log);
  Body ball = Ball("ball", {-2.5f, 0, 0}, 0.5f, false, true, &log);
  ball.go->GetComponent<Rigidbody>()->set_velocity({50, 0, 0});  // 1 unit per step
  world.StepFrames(5, kFixed);
  // Touching from x = -1.5 (step 1) to x = 1.5 (step 4); apart at x = 2.5.
  const std::vector<std::string> expected = {
      "gate enter ball", "ball enter gate", "gate stay ball", "ball stay gate", "gate stay ball",
      "ball stay gate",  "gate stay ball",  "ball stay gate", "gate exit ball", "ball exit gate"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(engine::Physics::contactCount(), 0);
  (void)gate;
}

TEST(PhysicsStep, ASteadyStepAllocatesNothing) {
  engine::World world;
  Ball("gate", {0, 0, 0}, 1, true, false, nullptr);
  Ball("ball", {0, 0, 0}, 0.5f, false, true, nullptr);
  Ball("far", {9, 0, 0}, 0.5f, false, true, nullptr);
  engine::Physics::Simulate(0.02f);  // the first contact and the lists' room
  engine::Physics::Simulate(0.02f);
  alloccount::Start();
  for (int i = 0; i < 10; ++i) engine::Physics::Simulate(0.02f);
  EXPECT_EQ(alloccount::Stop(), 0);
  EXPECT_EQ(engine::Physics::contactCount(), 1);
}

TEST(PhysicsStep, PairsNeedATriggerAndARigidBody) {
  struct Case {
    bool triggerA, rigidA, triggerB, rigidB;
    bool contact;
  };
  const Case cases[] = {
      {true, false, false, true, true},   {true, true, false, false, true},  {true, false, true, true, true},
      {true, false, false, false, false}, {false, true, false, true, false}, {true, true, true, true, true},
  };
  for (const Case& c : cases) {
    engine::World world;
    std::vector<std::string> log;
    Ball("a", {0, 0, 0}, 1, c.triggerA, c.rigidA, &log);
    Ball("b", {0.5f, 0, 0}, 1, c.triggerB, c.rigidB, nullptr);
    world.Step(kFixed);
    EXPECT_EQ(log.size(), c.contact ? 1u : 0u) << c.triggerA << c.rigidA << c.triggerB << c.rigidB;
  }
  // Two colliders of one body never pair.
  engine::World world;
  std::vector<std::string> log;
  Body one = Ball("one", {0, 0, 0}, 1, true, true, &log);
  one.go->AddComponent<BoxCollider>();
  world.Step(kFixed);
  EXPECT_TRUE(log.empty());
}

TEST(PhysicsStep, AContactEndsWhenAColliderStopsRunning) {
  engine::World world;
  std::vector<std::string> log;
  Body gate = Ball("gate", {0, 0, 0}, 1, true, false, &log);
  Body ball = Ball("ball", {0, 0, 0}, 0.5f, false, true, &log);
  world.Step(kFixed);
  log.clear();

  // Disabled and enabled again between two steps: the old contact ended, a new one begins (the
  // gate now started to run after the ball, so the ball comes first).
  gate.collider->set_enabled(false);
  gate.collider->set_enabled(true);
  world.Step(kFixed);
  EXPECT_EQ(log, (std::vector<std::string>{"gate exit ball", "ball exit gate", "ball enter gate",
                                           "gate enter ball"}));
  log.clear();

  // An inactive object's behaviours do not hear it; the other side does.
  ball.go->SetActive(false);
  world.Step(kFixed);
  EXPECT_EQ(log, std::vector<std::string>{"gate exit ball"});
  ball.go->SetActive(true);
  world.Step(kFixed);
  log.clear();

  // A destroyed collider reaches the other side as a gone one.
  engine::DestroyImmediate(ball.go);
  world.Step(kFixed);
  EXPECT_EQ(log, std::vector<std::string>{"gate exit (gone)"});
  world.Step(kFixed);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(engine::Physics::contactCount(), 0);
}

TEST(PhysicsStep, AReportMayDestroyEitherObject) {
  engine::World world;
  std::vector<std::string> log;
  Body gate = Ball("gate", {0, 0, 0}, 1, true, false, &log);
  Body ball = Ball("ball", {0, 0, 0}, 0.5f, false, true, &log);
  Body other = Ball("other", {0.2f, 0, 0}, 0.5f, false, true, &log);
  // The gate's first enter destroys the ball and the gate itself: the ball hears nothing, the
  // second pair's reports still go to the one that is left.
  gate.go->GetComponent<TriggerLog>()->onEnter = [&](Collider*) {
    engine::DestroyImmediate(ball.go);
    engine::DestroyImmediate(gate.go);
  };
  world.Step(kFixed);
  EXPECT_EQ(log, (std::vector<std::string>{"gate enter ball", "other enter (gone)"}));
  log.clear();
  world.Step(kFixed);
  EXPECT_EQ(log, std::vector<std::string>{"other exit (gone)"});
  (void)other;
}

TEST(PhysicsStep, ShapesOverlapByTheirOwnGeometry) {
  engine::World world;
  struct Case {
    const char* what;
    Vector3 at;  // of the second shape
    bool overlap;
  };
  // A unit box turned 45 degrees about y (corners 0.707 out on x) against a sphere of radius 0.1.
  {
    GameObject* b = GameObject::Create("box");
    b->transform()->set_eulerAngles({0, 45, 0});
    auto* box = b->AddComponent<BoxCollider>();
    GameObject* s = GameObject::Create("ball");
    auto* ball = s->AddComponent<SphereCollider>();
    ball->set_radius(0.1f);
    const Case cases[] = {{"at the corner", {0.8f, 0, 0}, true},
                          {"past the corner", {0.82f, 0, 0}, false},
                          {"off the face, inside the bounds", {0.45f, 0, 0.45f}, false}};
    for (const Case& c : cases) {
      s->transform()->set_position(c.at);
      EXPECT_EQ(Collider::Overlap(*box, *ball), c.overlap) << c.what;
    }
    engine::DestroyImmediate(b);
    engine::DestroyImmediate(s);
  }
  // A capsule along y (height 4, radius 0.5: the segment from y -1.5 to 1.5) against boxes and
  // another capsule lying along x.
  GameObject* p = GameObject::Create("capsule");
  auto* cap = p->AddComponent<CapsuleCollider>();
  cap->set_height(4);
  {
    GameObject* b = GameObject::Create("box");
    b->transform()->set_localScale({0.2f, 0.2f, 0.2f});
    auto* box = b->AddComponent<BoxCollider>();
    const Case cases[] = {{"at the side", {0.55f, 0, 0}, true},
                          {"off the side", {0.65f, 0, 0}, false},
                          {"above the cap", {0, 2.05f, 0}, true},
                          {"off the cap", {0, 2.15f, 0}, false},
                          {"by the cap's rim, outside the round", {0.5f, 2.0f, 0}, false}};
    for (const Case& c : cases) {
      b->transform()->set_position(c.at);
      EXPECT_EQ(Collider::Overlap(*cap, *box), c.overlap) << c.what;
      EXPECT_EQ(Collider::Overlap(*box, *cap), c.overlap) << c.what;
    }
    engine::DestroyImmediate(b);
  }
  {
    GameObject* q = GameObject::Create("bar");
    auto* bar = q->AddComponent<CapsuleCollider>();
    bar->set_direction(0);
    bar->set_radius(0.25f);
    const Case cases[] = {{"crossing", {0, 1, 0.7f}, true},
                          {"apart", {0, 1, 0.8f}, false},
                          {"past the end", {0, 2.8f, 0}, false}};
    for (const Case& c : cases) {
      q->transform()->set_position(c.at);
      EXPECT_EQ(Collider::Overlap(*cap, *bar), c.overlap) << c.what;
    }
  }
}

TEST(PhysicsStep, CapsuleRaysHitTheSideOrACap) {
  engine::World world;
  GameObject* go = GameObject::Create("capsule");
  go->transform()->set_position({0, 0, 10});
  go->transform()->set_localScale({2, 1, 2});  // radius 1, height stays 2: a sphere of radius 1
  auto* cap = go->AddComponent<CapsuleCollider>();
  cap->set_height(4);  // now y from -2 to 2, the round ends from y = +-1
  struct Case {
    const char* what;
    engine::Ray ray;
    float distance;  // < 0: a miss
    Vector3 normal;
  };
  const Case cases[] = {
      {"side", engine::Ray({0, 0.5f, 0}, {0, 0, 1}), 9, {0, 0, -1}},
      {"down onto the top", engine::Ray({0, 10, 10}, {0, -1, 0}), 8, {0, 1, 0}},
      {"cap's round",
       engine::Ray({0, 1.5f, 0}, {0, 0, 1}),
       10 - std::sqrt(0.75f),
       {0, 0.5f, -std::sqrt(0.75f)}},
      {"above it", engine::Ray({0, 2.1f, 0}, {0, 0, 1}), -1, {}},
      {"from inside", engine::Ray({0, 0, 10}, {0, 0, 1}), -1, {}},
  };
  for (const Case& c : cases) {
    engine::RaycastHit hit;
    const bool found = engine::Physics::Raycast(c.ray, hit);
    ASSERT_EQ(found, c.distance >= 0) << c.what;
    if (!found) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4) << c.what;
    EXPECT_NEAR((hit.normal - c.normal).magnitude(), 0, 1e-4) << c.what;
  }
  EXPECT_NEAR(cap->bounds().size().y, 4, 1e-5);
  EXPECT_NEAR(cap->bounds().size().x, 2, 1e-5);
}

class DerivedBox : public BoxCollider {};

TEST(PhysicsStep, ExactClassTestRefusesDerivedClasses) {
  engine::World world;
  GameObject* go = GameObject::Create("a");
  Collider* plain = go->AddComponent<BoxCollider>();
  Collider* derived = GameObject::Create("b")->AddComponent<DerivedBox>();
  EXPECT_TRUE(plain->IsExactly<BoxCollider>());
  EXPECT_FALSE(derived->IsExactly<BoxCollider>());
  EXPECT_TRUE(derived->IsExactly<DerivedBox>());
  EXPECT_FALSE(plain->IsExactly<Collider>());
}

TEST(PhysicsStep, RandomPointsOnTheUnitSphereRepeatWithTheSeed) {
  engine::Random::InitState(7);
  const Vector3 first = engine::Random::onUnitSphere();
  Vector3 sum;
  for (int i = 0; i < 4000; ++i) {
    const Vector3 p = engine::Random::onUnitSphere();
    ASSERT_NEAR(p.magnitude(), 1, 1e-5);
    sum += p;
  }
  // Spread evenly: the mean of 4000 points lies near the centre (its spread is about 0.01).
  EXPECT_LT((sum / 4000).magnitude(), 0.05f);
  engine::Random::InitState(7);
  EXPECT_EQ(engine::Random::onUnitSphere(), first);
}

}  // namespace
