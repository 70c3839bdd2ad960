#pragma once
// Scenes for navigation tests: a 20 × 20 floor at y = 0 centred on the origin, and a wall 1 thick
// and 2 high along z = 0 from x = -10 to x = 5, so the way from z < 0 to z > 0 goes round the
// wall's end near x = 5.

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "engine/nav/NavMesh.h"

namespace navtest {

// An axis-aligned box between lo and hi, faces wound as the engine's front faces.
inline std::shared_ptr<engine::Mesh> BoxMesh(engine::Vector3 lo, engine::Vector3 hi) {
  auto mesh = std::make_shared<engine::Mesh>();
  std::vector<engine::Vector3> v;
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  mesh->set_vertices(v);
  // top (y up), bottom, and the four sides
  mesh->set_triangles({2, 6, 3, 3, 6, 7, 0, 1, 4, 1, 5, 4, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5, 0, 2, 1, 1, 2, 3,
                       4, 5, 6, 5, 7, 6});
  return mesh;
}

// A flat quad over [lo, hi] on x and z at height y, facing up.
inline std::shared_ptr<engine::Mesh> QuadMesh(float x0, float z0, float x1, float z1, float y = 0) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->set_vertices({{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}});
  mesh->set_triangles({0, 2, 1, 1, 2, 3});
  return mesh;
}

struct FloorWithWall {
  std::shared_ptr<engine::Mesh> floor = QuadMesh(-10, -10, 10, 10);
  std::shared_ptr<engine::Mesh> wall = BoxMesh({-10, 0, -0.5f}, {5, 2, 0.5f});
  engine::Bounds box{{0, 0, 0}, {20, 6, 20}};

  std::vector<engine::NavMeshBuildSource> Sources() const {
    std::vector<engine::NavMeshBuildSource> s(2);
    s[0].sourceObject = floor.get();
    s[1].sourceObject = wall.get();
    return s;
  }
  std::shared_ptr<engine::NavMeshData> Build(engine::NavMeshBuildSettings settings = engine::NavMesh::GetSettingsByID(0),
                                             engine::Vector3 position = {},
                                             engine::Quaternion rotation = engine::Quaternion::identity()) const {
    return engine::NavMeshBuilder::BuildNavMeshData(settings, Sources(), box, position, rotation);
  }
};

// Whether the segment a-b passes through the wall (crosses z = 0 where x < 5).
inline bool ThroughWall(engine::Vector3 a, engine::Vector3 b) {
  if ((a.z < 0) == (b.z < 0) || a.z == b.z) return false;
  const float t = a.z / (a.z - b.z);
  return a.x + (b.x - a.x) * t < 5.0f;
}

}  // namespace navtest
