/*
 * Exercises mesh data through its setters, the recalculation of normals and tangents, and the
 * combining of several meshes into one. Vertices come first in each test, because the other lists
 * are checked against the vertex count and shrinking it drops what no longer fits. Refused input
 * leaves the mesh as it was and logs an error, so each test captures the log and counts the errors
 * at the points where refusals matter.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/World.h"

namespace {

using engine::Vector3;

TEST(Meshes, TrianglesAndPerVertexListsAreChecked) {
  engine::World world;
  engine::LogCapture log;
  auto mesh = engine::Mesh::Create();
  // The bounds follow from the vertices with no separate call: corners (0, 0, -1) and (2, 4, 0)
  // give centre (1, 2, -0.5) and size (2, 4, 1).
  mesh->set_vertices({{0, 0, 0}, {2, 0, 0}, {0, 4, -1}});
  EXPECT_EQ(mesh->bounds().center, Vector3(1, 2, -0.5f));
  EXPECT_EQ(mesh->bounds().size(), Vector3(2, 4, 1));

  EXPECT_FALSE(mesh->set_uv({{0, 0}}));
  EXPECT_TRUE(mesh->uv().empty());
  // Index 3 is one past the last of three vertices; the next call fails because two indices make
  // no whole triangle.
  EXPECT_FALSE(mesh->set_triangles({0, 1, 3}));
  EXPECT_FALSE(mesh->set_triangles({0, 1}));
  EXPECT_TRUE(mesh->set_triangles({0, 1, 2}));
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 3u);

  mesh->set_subMeshCount(2);
  EXPECT_TRUE(mesh->SetTriangles({2, 1, 0}, 1));
  EXPECT_FALSE(mesh->SetTriangles({0, 1, 2}, 2));
  // The submeshes' lists are joined in submesh order, and the refused call for submesh 2 has left
  // no trace.
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 2, 1, 0}));

  mesh->RecalculateNormals();
  ASSERT_EQ(mesh->normals().size(), 3u);
  // Fewer vertices: lists of the old length and triangles past the end go.
  mesh->set_vertices({{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(mesh->normals().empty());
  EXPECT_TRUE(mesh->triangles().empty());
}

TEST(Meshes, TangentsFollowTheTextureSpaceAndSkipCollapsedTriangles) {
  engine::World world;
  engine::LogCapture log;
  auto mesh = engine::Mesh::Create();
  // A quad in the x-y plane whose u runs along -x, plus a triangle collapsed in texture space.
  mesh->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}});
  mesh->set_normals(std::vector<Vector3>(7, Vector3(0, 0, -1)));
  mesh->RecalculateTangents();
  // Missing texture coordinates are no error: the call leaves the list empty, and the log must
  // still be empty at the end of the test.
  EXPECT_TRUE(mesh->tangents().empty());  // no texture coordinates
  mesh->set_uv({{0, 0}, {-1, 0}, {0, 1}, {-1, 1}, {0, 0}, {0, 0}, {0, 0}});
  // The last triangle has the same texture coordinate at all three corners, so its area in texture
  // space is 0 and dividing by it would spoil the tangents.
  mesh->set_triangles({0, 2, 1, 1, 2, 3, 4, 5, 6});
  mesh->RecalculateTangents();
  ASSERT_EQ(mesh->tangents().size(), 7u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(mesh->tangents()[i].x, -1, 1e-6) << i;
    EXPECT_NEAR(mesh->tangents()[i].y, 0, 1e-6) << i;
  }
  // A vertex used only by the collapsed triangle gets no direction, just a w of 1.
  EXPECT_EQ(mesh->tangents()[4], engine::Vector4(0, 0, 0, 1));
  EXPECT_TRUE(log.Texts(engine::LogType::Error).empty());
}

TEST(Meshes, EightTextureCoordinateSetsByChannel) {
  engine::World world;
  engine::LogCapture log;
  auto mesh = engine::Mesh::Create();
  mesh->set_vertices({{0, 0, 0}, {1, 0, 0}});
  // The channel number is stored in x of one vertex and y of the other, so a swapped channel or
  // component would show.
  for (int channel = 0; channel < engine::Mesh::kTexCoordSets; ++channel)
    EXPECT_TRUE(mesh->SetUVs(channel, {{float(channel), 0}, {0, float(channel)}}));
  // The named sets are the same lists: the third set is channel 2, the eighth channel 7.
  EXPECT_EQ(mesh->uv3(), mesh->GetUVs(2));
  EXPECT_EQ(mesh->uv3()[0].x, 2);
  EXPECT_EQ(mesh->uv8()[1].y, 7);
  EXPECT_EQ(mesh->vertexLayout() & engine::Mesh::kTexCoord7, engine::Mesh::kTexCoord7);
  EXPECT_FALSE(mesh->SetUVs(8, {{0, 0}, {0, 0}}));
  EXPECT_TRUE(mesh->GetUVs(-1).empty());
  // One error for writing channel 8 and one for reading channel -1: both ends of the range are
  // checked, on reads too.
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 2u);
  // Every set follows the vertex count.
  mesh->set_vertices({{0, 0, 0}});
  EXPECT_TRUE(mesh->uv5().empty() && mesh->uv8().empty());
}

TEST(Meshes, SixteenBitIndicesHoldAtMost65536Vertices) {
  engine::World world;
  engine::LogCapture log;
  auto mesh = engine::Mesh::Create();
  EXPECT_EQ(mesh->indexFormat(), engine::IndexFormat::UInt16);
  mesh->set_vertices(std::vector<Vector3>(65536));  // indices 0 to 65,535
  EXPECT_EQ(mesh->vertexCount(), 65536);
  mesh->set_vertices(std::vector<Vector3>(65537));
  EXPECT_EQ(mesh->vertexCount(), 65536);  // refused, kept
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);

  EXPECT_TRUE(mesh->set_indexFormat(engine::IndexFormat::UInt32));
  mesh->set_vertices(std::vector<Vector3>(65537));
  EXPECT_EQ(mesh->vertexCount(), 65537);
  // Narrowing is refused while the mesh holds more vertices than 16-bit indices can reach, and the
  // wide format stays.
  EXPECT_FALSE(mesh->set_indexFormat(engine::IndexFormat::UInt16));
  EXPECT_EQ(mesh->indexFormat(), engine::IndexFormat::UInt32);
}

TEST(Meshes, ACombineCarriesEverySetAndOffsetsTheIndices) {
  engine::World world;
  engine::LogCapture log;
  auto a = engine::Mesh::Create(), b = engine::Mesh::Create();
  a->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  a->set_triangles({0, 1, 2});
  // Each source has a set the other lacks, and only a has tangents, so the combine must fill the
  // gaps.
  a->SetUVs(2, {{1, 1}, {2, 2}, {3, 3}});
  a->set_tangents({{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}});
  b->set_vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  b->set_triangles({0, 1, 2, 0, 2, 3});
  b->SetUVs(7, {{7, 7}, {7, 7}, {7, 7}, {7, 7}});
  const engine::CombineInstance sources[] = {
      {a.get(), 0, engine::Matrix4x4::identity()},
      {b.get(), 0, engine::Matrix4x4::TRS({10, 0, 0}, engine::Quaternion::Euler({0, 90, 0}), Vector3::one())}};

  auto kept = engine::Mesh::Create();
  // The flags are merging into one submesh, then applying the matrices. Unmerged, each source gets
  // its own submesh.
  kept->CombineMeshes(sources, false, true);
  ASSERT_EQ(kept->vertexCount(), 7);
  EXPECT_EQ(kept->subMeshCount(), 2);
  // The indices of b move up by the 3 vertices of a, so 0, 1, 2, 0, 2, 3 becomes 3, 4, 5, 3, 5, 6.
  EXPECT_EQ(kept->GetTriangles(1), (std::vector<int>{3, 4, 5, 3, 5, 6}));
  EXPECT_EQ(kept->uv3()[2], engine::Vector2(3, 3));
  EXPECT_EQ(kept->uv3()[3], engine::Vector2());  // b has no third set
  EXPECT_EQ(kept->uv8()[6], engine::Vector2(7, 7));
  EXPECT_EQ(kept->uv8()[0], engine::Vector2());
  EXPECT_EQ(kept->tangents()[0].w, -1);
  EXPECT_NEAR(kept->vertices()[4].x, 11, 1e-5f);  // (0, 0, 1) turned onto +x, then moved

  auto merged = engine::Mesh::Create();
  merged->CombineMeshes(sources, true, false);
  EXPECT_EQ(merged->subMeshCount(), 1);
  EXPECT_EQ(merged->triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
  EXPECT_EQ(merged->vertices()[4], Vector3(0, 0, 1));  // matrices not applied

  // Past what 16-bit indices hold the combine is refused as a whole.
  auto big = engine::Mesh::Create();
  ASSERT_TRUE(big->set_indexFormat(engine::IndexFormat::UInt32));
  // Together with the 3 vertices of a this makes 65,537, one more than 16-bit indices allow.
  big->set_vertices(std::vector<Vector3>(65534));
  const engine::CombineInstance many[] = {{big.get(), 0, engine::Matrix4x4::identity()},
                                          {a.get(), 0, engine::Matrix4x4::identity()}};
  merged->CombineMeshes(many, true, false);
  // The 7 vertices of the earlier combine are still there, since a refused combine does not clear
  // its target.
  EXPECT_EQ(merged->vertexCount(), 7);
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
  ASSERT_TRUE(merged->set_indexFormat(engine::IndexFormat::UInt32));
  merged->CombineMeshes(many, true, false);
  EXPECT_EQ(merged->vertexCount(), 65537);
}

}  // namespace
