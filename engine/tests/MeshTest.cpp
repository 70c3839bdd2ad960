#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/World.h"

namespace {

using engine::Vector3;

TEST(Meshes, TrianglesAndPerVertexListsAreChecked) {
  engine::World world;
  engine::LogCapture log;
  auto mesh = engine::Mesh::Create();
  mesh->set_vertices({{0, 0, 0}, {2, 0, 0}, {0, 4, -1}});
  EXPECT_EQ(mesh->bounds().center, Vector3(1, 2, -0.5f));
  EXPECT_EQ(mesh->bounds().size(), Vector3(2, 4, 1));

  EXPECT_FALSE(mesh->set_uv({{0, 0}}));
  EXPECT_TRUE(mesh->uv().empty());
  EXPECT_FALSE(mesh->set_triangles({0, 1, 3}));
  EXPECT_FALSE(mesh->set_triangles({0, 1}));
  EXPECT_TRUE(mesh->set_triangles({0, 1, 2}));
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 3u);

  mesh->set_subMeshCount(2);
  EXPECT_TRUE(mesh->SetTriangles({2, 1, 0}, 1));
  EXPECT_FALSE(mesh->SetTriangles({0, 1, 2}, 2));
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 2, 1, 0}));

  mesh->RecalculateNormals();
  ASSERT_EQ(mesh->normals().size(), 3u);
  // Fewer vertices: lists of the old length and triangles past the end go.
  mesh->set_vertices({{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(mesh->normals().empty());
  EXPECT_TRUE(mesh->triangles().empty());
}

}  // namespace
