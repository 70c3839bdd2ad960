/*
 * Checks generated discs, drawn tangent frames and cut solids, partly against positions worked out
 * by hand and partly by properties of the whole surface. The tests create an engine world before
 * anything else, since objects, input and drawing go through it. The cutting tests share a cube
 * and two measures: a signed volume, which shows how the solid was divided, and an edge balance,
 * which shows that no hole is left. Both measures need a readable mesh, whereas the disc has given
 * up its system copy and is checked through its device data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/Application.h"
#include "engine/DebugDraw.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/MeshCollider.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/World.h"
#include "render/XMeshCut.h"
#include "render/XMeshUtility.h"
#include "render/XMeshViewer.h"
#include "render/XSliceMesh.h"

namespace {

using engine::Vector3;

TEST(CircleMesh, WedgesAroundTheCentre) {
  engine::World world;
  engine::LogCapture log;
  auto disc = XMeshUtility::CreateCircleMesh("c", 1, 4, false);
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->name(), "c");
  EXPECT_FALSE(disc->isReadable());
  const std::vector<Vector3> expect{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  const auto& verts = disc->DeviceVertices();
  ASSERT_EQ(verts.size(), expect.size());
  for (std::size_t i = 0; i < verts.size(); ++i) EXPECT_LT((verts[i] - expect[i]).magnitude(), 1e-6f) << i;
  // The uv maps -1 to 1 onto 0 to 1: rim vertex 2 at (0, 1) gives ((0 + 1) / 2, (1 + 1) / 2) =
  // (0.5, 1).
  EXPECT_EQ(disc->DeviceUv()[2], engine::Vector2(0.5f, 1));
  EXPECT_EQ(disc->DeviceSubMeshes()[0], (std::vector<int>{0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4}));
  // Reads refuse once the system copy is gone.
  EXPECT_TRUE(disc->vertices().empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Not allowed to access vertices on mesh 'c'"));

  auto half = XMeshUtility::CreateCircleMesh("h", 1, 4, true);
  // Every other wedge is dropped by turning its three indices into 0, so the list keeps its 12
  // entries and only wedges 2 and 4 have an area.
  EXPECT_EQ(half->DeviceSubMeshes()[0], (std::vector<int>{0, 0, 0, 0, 3, 2, 0, 0, 0, 0, 1, 4}));

  struct Case {
    int count;
    std::size_t verts;
  };
  // The vertex count is the segments plus the centre. A negative count works like 0 and leaves the
  // centre alone. 65534 segments reach the limit of 65535 vertices exactly, so one more gives null
  // and an error.
  for (Case c : {Case{0, 1}, Case{-5, 1}, Case{65534, 65535}}) {
    auto m = XMeshUtility::CreateCircleMesh("n", 2, c.count, false);
    ASSERT_TRUE(m) << c.count;
    EXPECT_EQ(m->DeviceVertices().size(), c.verts) << c.count;
  }
  EXPECT_EQ(XMeshUtility::CreateCircleMesh("big", 1, 65535, false), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "needs more than 65535 vertices"));
}

TEST(MeshViewer, DrawsTheTangentFramesInTheEditorSceneView) {
  for (auto platform : {engine::RuntimePlatform::WindowsEditor, engine::RuntimePlatform::Android}) {
    engine::WorldOptions options;
    options.application.platform = platform;
    engine::World world(options);
    engine::Gizmos::Clear();
    auto quad = engine::Mesh::Create();
    quad->set_vertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    quad->set_normals(std::vector<Vector3>(4, {0, 0, -1}));
    quad->set_tangents(std::vector<engine::Vector4>(4, {1, 0, 0, -1}));
    auto* go = engine::GameObject::Create("quad");
    go->transform()->set_position({0, 0, 5});
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(quad);
    auto* viewer = go->AddComponent<XMeshViewer>();
    viewer->scale = 2;
    world.Step(0.02);
    const auto lines = engine::Gizmos::Drawn();
    if (platform != engine::RuntimePlatform::WindowsEditor) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 12u);
    // Vertex 1: normal (green), tangent (red), binormal n x t times w (blue).
    const Vector3 start(1, 0, 5 - 0.01f);
    EXPECT_EQ(lines[3].a, start);
    EXPECT_EQ(lines[3].b, start + Vector3(0, 0, -2));
    EXPECT_EQ(lines[3].color, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(lines[4].b, start + Vector3(2, 0, 0));
    EXPECT_EQ(lines[4].color, engine::Color(1, 0, 0, 1));
    // The normal (0, 0, -1) x the tangent (1, 0, 0) is (0, -1, 0); the w of -1 turns it to (0, 1,
    // 0) and the scale of 2 makes it (0, 2, 0).
    EXPECT_EQ(lines[5].b, start + Vector3(0, 2, 0));
    EXPECT_EQ(lines[5].color, engine::Color(0, 0, 1, 1));
    // Switched off, it draws nothing more.
    viewer->set_enabled(false);
    engine::Gizmos::Clear();
    world.Step(0.02);
    EXPECT_TRUE(engine::Gizmos::Drawn().empty());
  }
}

// A unit cube around the origin with a vertex per face corner.
std::shared_ptr<engine::Mesh> Cube() {
  auto mesh = engine::Mesh::Create();
  std::vector<Vector3> verts, normals;
  std::vector<int> tris;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vector3 n, u, v;
      n[axis] = sign;
      // u and v follow the axis in cyclic order, so u x v points along the positive axis. Swapping
      // them on the negative side reverses the product, so the corners wind outwards there too:
      // for -x, z x y gives -x.
      u[(axis + 1) % 3] = 1;
      v[(axis + 2) % 3] = 1;
      if (sign < 0) std::swap(u, v);
      const int base = static_cast<int>(verts.size());
      for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        verts.push_back(n * 0.5f + u * (0.5f * static_cast<float>(a)) + v * (0.5f * static_cast<float>(b)));
        normals.push_back(n);
      }
      tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  mesh->set_vertices(verts);
  mesh->set_normals(normals);
  mesh->set_triangles(tris);
  return mesh;
}

// Sums six times the signed tetrahedron between the origin and each triangle. On the cube's +x
// face both triangles give 0.5, so six faces give 6 and the volume is 1. Inward winding would make
// it negative, and the result is a true volume only for a closed surface.
float Volume(const engine::Mesh& m) {
  float v = 0;
  const auto& p = m.vertices();
  const std::vector<int> t = m.triangles();
  for (std::size_t i = 0; i < t.size(); i += 3)
    v += Vector3::Dot(p[static_cast<std::size_t>(t[i])], Vector3::Cross(p[static_cast<std::size_t>(t[i + 1])], p[static_cast<std::size_t>(t[i + 2])]));
  return v / 6;
}

// Every edge, by its end positions, is used once in each direction: the surface is closed and
// consistently wound.
bool Closed(const engine::Mesh& m) {
  // Rounding to steps of 0.0001 joins corners that share a place but are separate vertices because
  // their normals differ; 0.5 becomes 5000.
  auto key = [](Vector3 a) {
    return std::tuple{std::lround(a.x * 1e4f), std::lround(a.y * 1e4f), std::lround(a.z * 1e4f)};
  };
  std::map<std::pair<decltype(key({})), decltype(key({}))>, int> edges;
  const auto& p = m.vertices();
  const std::vector<int> t = m.triangles();
  for (std::size_t i = 0; i < t.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      const auto a = key(p[static_cast<std::size_t>(t[i + k])]), b = key(p[static_cast<std::size_t>(t[i + (k + 1) % 3])]);
      if (a == b) continue;
      ++edges[{a, b}];
    }
  }
  for (const auto& [e, count] : edges) {
    auto back = edges.find({e.second, e.first});
    if (back == edges.end() || back->second != count) return false;
  }
  return true;
}

TEST(MeshCut, ACubeCutThroughItsCentreGivesTwoClosedHalves) {
  engine::World world;
  auto cube = Cube();
  EXPECT_NEAR(Volume(*cube), 1, 1e-5f);
  // The normals need not have unit length. The second plane runs along two of the cube's edges, so
  // some vertices lie right on it.
  for (Vector3 normal : {Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0.3f, -1, 0.7f)}) {
    auto halves = XMeshCut::Cut(*cube, {0, 0, 0}, normal);
    ASSERT_TRUE(halves);
    for (const auto& half : {halves->lower, halves->upper}) {
      EXPECT_NEAR(Volume(*half), 0.5f, 1e-4f) << normal;
      // The plane holds the origin, so the triangles that close the cut add nothing to Volume, and
      // their absence would go unnoticed there. The edge balance catches it.
      EXPECT_TRUE(Closed(*half)) << normal;
      ASSERT_EQ(half->subMeshCount(), 2);
      EXPECT_FALSE(half->GetTriangles(1).empty());
    }
    // The lower half lies against the normal.
    for (Vector3 p : halves->lower->vertices()) EXPECT_LE(Vector3::Dot(p, normal), 1e-5f);
  }
  EXPECT_FALSE(XMeshCut::Cut(*cube, {2, 0, 0}, {1, 0, 0}));
}

TEST(SliceMesh, ThePrimaryButtonCutsWhatTheBoxOverlaps) {
  engine::World world;
  const int area = 9;
  ASSERT_TRUE(engine::LayerMask::SetLayerName(area, "XArea"));
  auto cube = Cube();
  auto mat = engine::Material::Create("body"), cut = engine::Material::Create("cut");
  auto make = [&](const char* name, Vector3 at, int layer) {
    auto* go = engine::GameObject::Create(name);
    go->set_layer(layer);
    go->transform()->set_position(at);
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(cube);
    go->AddComponent<engine::MeshRenderer>()->set_sharedMaterials({mat});
    go->AddComponent<engine::MeshCollider>()->set_sharedMesh(cube);
    return go;
  };
  // otherLayer stands at the same place as hit, so its layer alone can keep it whole; far shares
  // the layer, so its distance has to.
  make("hit", {0, 0, 0}, area);
  make("otherLayer", {0, 0, 0}, 0);
  make("far", {10, 0, 0}, area);
  auto* knife = engine::GameObject::Create("knife");
  knife->transform()->set_localScale({0.2f, 2, 2});
  knife->AddComponent<XSliceMesh>()->cross = cut;

  world.Step(0.02);
  EXPECT_FALSE(engine::GameObject::Find("hit lower"));
  engine::Input::InjectKeyDown(engine::KeyCode::Mouse0);
  world.Step(0.02);
  engine::GameObject* lower = engine::GameObject::Find("hit lower");
  engine::GameObject* upper = engine::GameObject::Find("hit upper");
  ASSERT_TRUE(lower && upper);
  EXPECT_FALSE(engine::GameObject::Find("far lower"));
  EXPECT_FALSE(engine::GameObject::Find("otherLayer lower"));
  for (engine::GameObject* part : {lower, upper}) {
    const auto mats = part->GetComponent<engine::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[1], cut);
    auto* collider = part->GetComponent<engine::MeshCollider>();
    ASSERT_TRUE(collider);
    EXPECT_TRUE(collider->convex());
    EXPECT_NEAR(Volume(*part->GetComponent<engine::MeshFilter>()->sharedMesh()), 0.5f, 1e-4f);
  }
  // The pieces are new objects: the source keeps its mesh, which the other two cubes use as well.
  EXPECT_EQ(engine::GameObject::Find("hit")->GetComponent<engine::MeshFilter>()->sharedMesh(), cube.get());
  engine::LayerMask::SetLayerName(area, "");
}

}  // namespace
