/*
 * Casts rays at box and sphere colliders and compares the hits with distances, normals and points
 * worked out by hand. Each test makes a world first, then objects with colliders in it, then
 * casts. Layers, active and enabled flags changed between casts must count in the next cast, with
 * no simulation step in between. The last test casts nothing: it clones a collider and reads the
 * copy's shape back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;
using engine::SphereCollider;
using engine::Vector3;

TEST(Physics, RaysHitBoxesAndSpheresWhereTheyEnter) {
  engine::World world;
  GameObject* box = GameObject::Create("box");
  box->transform()->set_position({0, 0, 10});
  box->transform()->set_localScale({2, 2, 2});
  box->AddComponent<BoxCollider>()->set_size({1, 1, 1});  // 2 x 2 x 2 in the world
  GameObject* ball = GameObject::Create("ball");
  ball->transform()->set_position({0, 0, 20});
  ball->AddComponent<SphereCollider>()->set_radius(1);

  std::array<RaycastHit, 4> hits{};
  const Ray ray({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(Physics::RaycastNonAlloc(ray, hits), 2);
  // The hits are told apart by their transform, so the test does not depend on the order in which
  // they are returned.
  for (int i = 0; i < 2; ++i) {
    const RaycastHit& h = hits[i];
    if (h.transform() == box->transform()) {
      // The near face lies half the box's depth before its centre, 10 - 1 = 9; the ball is entered
      // at 20 - 1 = 19.
      EXPECT_FLOAT_EQ(h.distance, 9);
      EXPECT_EQ(h.normal, Vector3(0, 0, -1));
    } else {
      EXPECT_EQ(h.transform(), ball->transform());
      EXPECT_FLOAT_EQ(h.distance, 19);
      EXPECT_EQ(h.point, Vector3(0, 0, 19));
    }
  }
  // Within 15 units only the box at 9 is reached.
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 15), 1);
  EXPECT_EQ(Physics::RaycastNonAlloc(Ray({5, 0, 0}, {0, 0, 1}), hits), 0);
  // Starting inside a collider does not hit it.
  EXPECT_EQ(Physics::RaycastNonAlloc(Ray({0, 0, 10}, {0, 0, 1}), hits), 1);

  // Layer mask, the ignore layer of the defaults, inactive objects and disabled colliders.
  ball->set_layer(2);
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits), 1);
  // A mask with bit 2 alone reaches the ball's layer and leaves the box out.
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 100, 1 << 2), 1);
  EXPECT_EQ(hits[0].transform(), ball->transform());
  box->SetActive(false);
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 100, Physics::AllLayers), 1);
  box->SetActive(true);
  box->GetComponent<BoxCollider>()->set_enabled(false);
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 100, Physics::AllLayers), 1);
  // With both colliders hittable again, the single result of the next cast is due to the buffer's
  // size alone.
  box->GetComponent<BoxCollider>()->set_enabled(true);
  // No more results than the buffer holds.
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, std::span(hits).first(1), 100, Physics::AllLayers), 1);
  engine::DestroyImmediate(box);
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 100, Physics::AllLayers), 1);
}

TEST(Physics, RotatedBoxUsesItsOwnAxes) {
  engine::World world;
  GameObject* box = GameObject::Create("box");
  box->transform()->set_position({0, 0, 10});
  box->transform()->set_eulerAngles({0, 45, 0});
  box->AddComponent<BoxCollider>()->set_size({2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  // Hitting the box's vertical edge: sqrt(2) in front of its centre.
  EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.0f), 1e-4);
  // The turned box reaches only sqrt(2), about 1.414, to the side, so a ray at x 1.5 passes it.
  EXPECT_FALSE(Physics::Raycast(Ray({1.5f, 0, 0}, {0, 0, 1}), hit));
}

TEST(Physics, ClonedCollidersKeepTheirShape) {
  engine::World world;
  GameObject* ball = GameObject::Create("ball");
  auto* sphere = ball->AddComponent<SphereCollider>();
  sphere->set_radius(3);
  sphere->set_center({0, 1, 0});
  sphere->set_isTrigger(true);
  GameObject* copy = engine::Instantiate(ball);
  auto* c = copy->GetComponent<SphereCollider>();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->radius(), 3);
  EXPECT_EQ(c->center(), Vector3(0, 1, 0));
  EXPECT_TRUE(c->isTrigger());
  // The original and its copy are both listed as running.
  EXPECT_EQ(engine::Collider::Running().size(), 2u);
}

}  // namespace
