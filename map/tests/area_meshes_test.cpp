// Territory meshes: the default quad, the values handed to the shader, border strips in the
// four directions and batches of combined meshes drawn every frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/RenderLog.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "map/XMapArea.h"
#include "map/XMapAreaByLine.h"
#include "map/XMapAreaLine.h"
#include "map/XMapLine.h"
#include "map/XMapTileMeta.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// The filter and renderer go on before T, so T can find both on its own object from the moment it
// is added. The tests later reach the same two components through T's GetComponent.
template <class T>
T* WithMesh(const char* name) {
  auto* go = engine::GameObject::Create(name);
  go->AddComponent<engine::MeshFilter>();
  go->AddComponent<engine::MeshRenderer>();
  return go->AddComponent<T>();
}

// The area quad and the tile quad must agree on vertices but not on normals, so the tile is
// compared with the area's own list and then checked for an empty normal list.
TEST(MapAreas, TheDefaultQuadIsExactAndTheTileQuadHasNoNormals) {
  engine::World world;
  auto area = XMapAreaMesh::CreateQuad("XMapAreaMesh", true);
  EXPECT_EQ(area->vertices(), (std::vector<Vector3>{{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}));
  // The texture axes are swapped against the ground axes: u is z + 0.5 and v is x + 0.5. The
  // second corner (0.5, 0, -0.5) therefore gets (0, 1), not (1, 0).
  EXPECT_EQ(area->uv(), (std::vector<Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  // For 0, 2, 1 the edges are (1, 0, 1) and (1, 0, 0), and their cross product is (0, 1, 0).
  // Swapping two indices would turn the triangle face down.
  EXPECT_EQ(area->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
  // Both triangles wind so that the quad faces up.
  EXPECT_EQ(area->normals(), std::vector<Vector3>(4, Vector3(0, 1, 0)));
  auto tile = XMapTile::CreateDefaultTileMesh();
  EXPECT_EQ(tile->name(), "XMapTileMesh");
  EXPECT_EQ(tile->vertices(), area->vertices());
  EXPECT_TRUE(tile->normals().empty());
}

TEST(MapAreas, AFreshAreaSendsThreeListsOfSixteenZerosAndTakesTheFilter) {
  engine::World world;
  XMapArea* area = WithMesh<XMapArea>("area");
  auto given = engine::Mesh::Create();
  area->GetComponent<engine::MeshFilter>()->set_sharedMesh(given);
  // The colour has to be set before the first step, because that draw writes it into the four
  // vertex colours of the quad.
  area->areaColor = engine::Color::red();
  world.Step(0.02);  // starts: the first draw
  auto* filter = area->GetComponent<engine::MeshFilter>();
  // A mesh that was already in the filter does not survive the first draw: the area puts its own
  // quad in its place.
  ASSERT_NE(filter->sharedMesh(), given.get());
  EXPECT_EQ(filter->sharedMesh()->name(), "XMapAreaMesh");
  EXPECT_EQ(filter->sharedMesh()->colors(), std::vector<engine::Color>(4, engine::Color::red()));
  const auto& block = area->GetComponent<engine::MeshRenderer>()->propertyBlock();
  // The list length and the count are separate values. An area without entries still sends sixteen
  // zero vectors per list, while the counts stay 0.
  for (const char* list : {"_world_other_old", "_world_my_old", "_world_my_new"})
    EXPECT_EQ(block.GetVectorArray(list), std::vector<Vector4>(16)) << list;
  for (const char* count : {"_world_other_old_count", "_world_my_old_count", "_world_my_new_count"})
    EXPECT_EQ(block.GetInt(count), 0) << count;
  EXPECT_FLOAT_EQ(block.GetFloat("_BorderWidth"), 0.1f);
  EXPECT_FLOAT_EQ(block.GetFloat("_BorderLineAlpha"), 0.88f);

  // Drawing again keeps the quad; a rebuild makes a fresh one.
  engine::Ref<engine::Mesh> first(filter->sharedMesh());
  area->DrawMapArea();
  EXPECT_EQ(filter->sharedMesh(), first.Get());
  // The result is checked after a step. By then the old quad is destroyed, which turns the
  // reference held in first false, and the filter holds a new mesh of four vertices.
  area->RebuildAreaMesh();
  world.Step(0.02);
  EXPECT_FALSE(first);
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 4);
}

// With three entries in areaOtherOld the list goes out at its own length, 3 and not 16, and
// _world_my_old stays empty instead of being filled with zeros.
TEST(MapAreas, OnlyAnEmptyOtherOldListFillsTheLists) {
  engine::World world;
  XMapArea* area = WithMesh<XMapArea>("area");
  area->areaOtherOld = {{1, 2, 3, 4}, {0, 0, 1, 1}, {5, 5, 6, 6}};
  area->areaOtherOldCount = 3;
  area->DrawMapArea();
  const auto& block = area->GetComponent<engine::MeshRenderer>()->propertyBlock();
  EXPECT_EQ(block.GetVectorArray("_world_other_old").size(), 3u);
  EXPECT_EQ(block.GetInt("_world_other_old_count"), 3);
  EXPECT_TRUE(block.GetVectorArray("_world_my_old").empty());
}

TEST(MapAreas, BorderStripsInTheFourDirections) {
  engine::World world;
  XMapAreaLine* line = WithMesh<XMapAreaLine>("line");
  line->GetComponent<engine::MeshFilter>()->set_sharedMesh(XMapAreaMesh::CreateQuad("strip", false));
  // Both points share x 1 and y 2, so the rectangle starts as that single spot and the strip width
  // of 3 stretches it to one side. Up moves the upper y to 5, Down the lower y to -1, Left the
  // lower x to -2 and Right the upper x to 4.
  line->areaLineBeginPos = {1, 2, 0};
  line->areaLineEndPos = {1, 2, 10};
  struct Case {
    XMapAreaLineDir dir;
    Vector4 rect;
  };
  for (const Case& c : {Case{XMapAreaLineDir::Up, {1, 2, 1, 5}}, Case{XMapAreaLineDir::Down, {1, -1, 1, 2}},
                        Case{XMapAreaLineDir::Left, {-2, 2, 1, 2}}, Case{XMapAreaLineDir::Right, {1, 2, 4, 2}}}) {
    // One component is redrawn for all four directions, so each rectangle must come from the
    // points again. Down after Up gives 2 - 3 = -1, not a value built on the 5 left by Up.
    line->areaBorderDir = c.dir;
    line->DrawAreaLine();
    EXPECT_EQ(line->areaLineRect, c.rect) << int(c.dir);
  }
  // The scale is the width of 3 across and the distance of 10 between the two points along the
  // strip.
  EXPECT_EQ(line->transform()->localScale(), Vector3(3, 10, 1));
  // The strip's local y runs from the first point to the second.
  const Vector3 up = line->transform()->up();
  EXPECT_NEAR(up.z, 1, 1e-5f);
  EXPECT_NEAR(up.y, 0, 1e-5f);
}

// Members are built in the order they are declared, so the world must stay first: the areas object
// is created in it by a member initializer.
struct AreaBatches : ::testing::Test {
  engine::World world;
  std::vector<std::shared_ptr<engine::Mesh>> quads;
  std::shared_ptr<engine::Material> material = engine::Material::Create("Test/Area");
  XMapAreaByLine* areas = engine::GameObject::Create("areas")->AddComponent<XMapAreaByLine>();

  // Makes one combine entry for each point in at, with a quad of its own whose corners are already
  // moved to that point.
  XMapAreaBatchLine Batch(int layer, std::vector<Vector3> at) {
    XMapAreaBatchLine b;
    b.Layer = layer;
    b.Material = material;
    for (Vector3 p : at) {
      auto q = XMapAreaMesh::CreateQuad("quad", false);
      std::vector<Vector3> v = q->vertices();
      for (auto& x : v) x += p;
      q->set_vertices(v);
      q->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
      q->set_triangles({0, 2, 1, 0, 3, 2});
      // The combine entry is given a bare pointer, so the fixture keeps the owning one. Without
      // this the quad would be freed at the end of the loop pass, before the batch is combined.
      quads.push_back(q);
      // The matrix is not applied: the vertices are placed already.
      b.CombineInstance.push_back({q.get(), 0, engine::Matrix4x4::Translate({100, 0, 0})});
    }
    return b;
  }
  // The mark is the log's appended count taken before a frame. Records after it are filtered to
  // mesh draws, so other passes of the frame don't disturb the expected counts.
  std::vector<const engine::RenderRecord*> MeshDrawsSince(long long mark) {
    std::vector<const engine::RenderRecord*> out;
    for (const auto* r : engine::RenderLog::Since(mark))
      if (r->kind == engine::RenderPassKind::Mesh) out.push_back(r);
    return out;
  }
};

TEST_F(AreaBatches, EachBatchIsCombinedOnceAndDrawnEveryFrameAndAnEmptyOneGoes) {
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  (void)cam;
  areas->areaBatchLines.push_back(Batch(3, {{0, 0, 0}, {10, 0, 0}}));
  areas->areaBatchLines.push_back(XMapAreaBatchLine{});  // no entries
  areas->areaBatchLines.push_back(Batch(4, {{0, 0, 20}}));
  long long mark = engine::RenderLog::appended();
  world.Step(0.02);
  // The empty batch sat between two filled ones, so its removal moves the layer 4 batch from index
  // 2 to index 1.
  ASSERT_EQ(areas->areaBatchLines.size(), 2u);
  const auto draws = MeshDrawsSince(mark);
  ASSERT_EQ(draws.size(), 2u);  // the batch after the removed one is drawn in the same frame
  EXPECT_EQ(draws[0]->layer, 3);
  EXPECT_EQ(draws[1]->layer, 4);
  EXPECT_EQ(draws[0]->matrix, engine::Matrix4x4::identity());

  engine::Mesh& combined = *areas->areaBatchLines[0].Mesh;
  EXPECT_EQ(combined.vertexCount(), 8);
  EXPECT_EQ(combined.subMeshCount(), 1);
  // The second quad's indices are shifted by the four vertices before it: 0, 2, 1 becomes 4, 6, 5.
  EXPECT_EQ(combined.triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
  // The first corner of the second quad is -0.5 + 10 = 9.5. With the entry's matrix applied it
  // would be 109.5.
  EXPECT_EQ(combined.vertices()[4], Vector3(9.5f, 0, -0.5f));
  EXPECT_EQ(combined.uv().size(), 8u);

  // The steady frame draws the same meshes again without combining.
  engine::Mesh* same = areas->areaBatchLines[0].Mesh.get();
  // The source quad is changed on purpose: if the next frame combined again, vertex 0 would become
  // (7, 7, 7).
  quads[0]->set_vertices(std::vector<Vector3>(4, Vector3(7, 7, 7)));
  mark = engine::RenderLog::appended();
  world.Step(0.02);
  EXPECT_EQ(MeshDrawsSince(mark).size(), 2u);
  EXPECT_EQ(areas->areaBatchLines[0].Mesh.get(), same);
  EXPECT_EQ(same->vertices()[0], Vector3(-0.5f, 0, -0.5f));
}

TEST_F(AreaBatches, PrefabCopiesCarryAreasAndLinesWithTheirOwnMeshes) {
  engine::GameObject* prefab = areas->gameObject();
  areas->areaColor = engine::Color::red();
  areas->areaBatchLines.push_back(Batch(3, {{0, 0, 0}, {10, 0, 0}}));
  auto* area = prefab->AddComponent<XMapArea>();
  area->areaMyNewCount = 2;
  auto* line = prefab->AddComponent<XMapLine>();
  line->endPos = {0, 0, 20};
  line->speedFactor = 3;
  auto* edge = prefab->AddComponent<XMapAreaLine>();
  edge->areaBorderDir = XMapAreaLineDir::Left;
  // The original runs a frame before it is copied, so it already has a combined mesh that a copy
  // could wrongly share.
  world.Step(0.02);
  engine::GameObject* copy = engine::Instantiate(prefab);
  ASSERT_NE(copy, nullptr);
  // The copy needs a frame of its own to combine its batch before its mesh can be compared.
  world.Step(0.02);

  auto* copyAreas = copy->GetComponent<XMapAreaByLine>();
  ASSERT_NE(copyAreas, nullptr);
  EXPECT_EQ(copyAreas->areaColor, engine::Color::red());
  ASSERT_EQ(copyAreas->areaBatchLines.size(), 1u);
  // Its batch is combined into a mesh of its own with the same vertices.
  ASSERT_TRUE(copyAreas->areaBatchLines[0].Mesh);
  EXPECT_NE(copyAreas->areaBatchLines[0].Mesh, areas->areaBatchLines[0].Mesh);
  EXPECT_EQ(copyAreas->areaBatchLines[0].Mesh->vertices(), areas->areaBatchLines[0].Mesh->vertices());
  ASSERT_NE(copy->GetComponent<XMapArea>(), nullptr);
  EXPECT_EQ(copy->GetComponent<XMapArea>()->areaMyNewCount, 2);
  ASSERT_NE(copy->GetComponent<XMapLine>(), nullptr);
  EXPECT_EQ(copy->GetComponent<XMapLine>()->endPos, Vector3(0, 0, 20));
  EXPECT_EQ(copy->GetComponent<XMapLine>()->speedFactor, 3);
  ASSERT_NE(copy->GetComponent<XMapAreaLine>(), nullptr);
  EXPECT_EQ(copy->GetComponent<XMapAreaLine>()->areaBorderDir, XMapAreaLineDir::Left);
}

}  // namespace
