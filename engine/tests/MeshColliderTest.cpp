// Ray hits on mesh colliders and the texture coordinate they carry.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/MeshCollider.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The engine's unit quad: in the xy plane, facing -z, uv (0, 0) at its lower-left corner.
std::shared_ptr<engine::Mesh> Quad() {
  auto m = engine::Mesh::Create();
  m->set_vertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
  m->set_uv({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  m->set_triangles({0, 3, 1, 3, 0, 2});
  return m;
}

struct MeshHits : ::testing::Test {
  engine::World world;
  engine::GameObject* go = engine::GameObject::Create("screen");
  engine::MeshCollider* collider = go->AddComponent<engine::MeshCollider>();
  void SetUp() override { collider->set_sharedMesh(Quad()); }
};

TEST_F(MeshHits, TheHitCarriesTheInterpolatedTextureCoordinate) {
  // a quad 4 wide and 2 high, 10 in front of the ray origins
  go->transform()->set_position({0, 0, 10});
  go->transform()->set_localScale({4, 2, 1});
  struct Case {
    Vector2 at;
    Vector2 uv;
  };
  for (const Case& c : {Case{{0, 0}, {0.5f, 0.5f}}, Case{{-1.6f, -0.8f}, {0.1f, 0.1f}},
                        Case{{1.0f, 0.5f}, {0.75f, 0.75f}}, Case{{1.9f, -0.9f}, {0.975f, 0.05f}}}) {
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(engine::Ray({c.at.x, c.at.y, 0}, {0, 0, 1}), hit)) << c.at.x;
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-5f);
    EXPECT_NEAR(hit.distance, 10, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-5f);
  }
  engine::RaycastHit hit;
  EXPECT_FALSE(engine::Physics::Raycast(engine::Ray({2.1f, 0, 0}, {0, 0, 1}), hit));     // beside it
  EXPECT_FALSE(engine::Physics::Raycast(engine::Ray({0, 0, 20}, {0, 0, -1}), hit));      // from behind
  EXPECT_FALSE(engine::Physics::Raycast(engine::Ray({0, 0, 0}, {0, 0, 1}), hit, 9.0f));  // too far
}

TEST_F(MeshHits, TurnedMeshesAndOtherCollidersKeepTheirMapping) {
  // turned half round about y: the quad now faces +z and its u runs the other way in x
  go->transform()->set_eulerAngles({0, 180, 0});
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(engine::Ray({0.25f, 0, 5}, {0, 0, -1}), hit));
  EXPECT_NEAR(hit.textureCoord.x, 0.25f, 1e-5f);
  EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-5f);
  EXPECT_NEAR(hit.distance, 5, 1e-4f);

  collider->set_sharedMesh(nullptr);
  EXPECT_FALSE(engine::Physics::Raycast(engine::Ray({0.25f, 0, 5}, {0, 0, -1}), hit));
  auto* box = engine::GameObject::Create("box")->AddComponent<engine::BoxCollider>();
  box->transform()->set_position({0, 0, -5});
  engine::RaycastHit boxHit;
  boxHit.textureCoord = {7, 7};
  ASSERT_TRUE(engine::Physics::Raycast(engine::Ray({0, 0, 5}, {0, 0, -1}), boxHit));
  EXPECT_EQ(boxHit.textureCoord, Vector2(0, 0));
}

}  // namespace
