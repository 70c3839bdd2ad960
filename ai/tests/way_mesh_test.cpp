// Bending along ways: vertices placed in a sample point's frame (x dropped, the section's z to
// the point's left, roll about the way), mirrored source transforms keeping faces outward, the
// extent of a prepared mesh and the equality that decides whether it must be prepared again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/XWayMesh.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/World.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Builds a new mesh object on each call, which the equality test relies on to get equal contents
// in a different object. The x values span 0 to 2, giving the extent checks a known size, and
// there is one normal per vertex, as the validity check needs.
std::shared_ptr<engine::Mesh> Quad() {
  auto m = engine::Mesh::Create();
  m->set_name("quad");
  m->set_vertices({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0.5f}});
  m->set_normals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
  m->set_triangles({0, 1, 2, 2, 1, 3});
  return m;
}

TEST(WayMesh, VerticesLandInTheSamplePointsFrame) {
  struct Case {
    const char* what;
    Vector3 src;
    Vector3 kpPos;
    Vector2 kpScale;
    float roll;
    Quaternion rotation;
    Vector3 want;
  };
  // Heading along +x with y up puts the left at +z, while the identity heads along +z with its
  // left at -x. So the same section z of 1 lands at x = -1 under identity and at z = +1 here.
  const Quaternion east = Quaternion::LookRotation({1, 0, 0}, {0, 1, 0});
  for (const Case& c : {
           Case{"x dropped, z to the left", {2, 1, 0.5f}, {}, {1, 1}, 0, Quaternion::identity(), {-0.5f, 1, 0}},
           Case{"roll takes y into z, then left", {0, 1, 0}, {}, {1, 1}, 90, Quaternion::identity(), {-1, 0, 0}},
           Case{"section scaled: z by width, y by height", {5, 2, 1}, {}, {3, 0.5f}, 0, Quaternion::identity(),
                {-3, 1, 0}},
           Case{"moved to the point and turned with it", {0, 1, 1}, {10, 0, 0}, {1, 1}, 0, east, {10, 1, 1}},
       }) {
    XWayMeshVert src(c.src, {0, 1, 0}, {0.25f, 0.75f});
    // With identity, (2, 1, 0.5) loses its x and its z of 0.5 goes left, giving (-0.5, 1, 0). In
    // the scaled case z becomes 1 * 3 and y becomes 2 * 0.5, giving (-3, 1, 0).
    XWayMeshVert v = XWayMeshUtility::GetMeshVertBendedByParam(src, c.kpPos, c.kpScale, c.roll, c.rotation);
    EXPECT_EQ(v.vertPos, c.want) << c.what << ": " << v.vertPos.x << " " << v.vertPos.y << " " << v.vertPos.z;
    EXPECT_EQ(v.vertUV, Vector2(0.25f, 0.75f)) << c.what;
  }
  // the normal turns with the roll and the point, keeping its length
  XWayMeshVert n = XWayMeshUtility::GetMeshVertBendedByParam(XWayMeshVert({0, 0, 0}, {0, 2, 0}), {}, {1, 1}, 90,
                                                             Quaternion::identity());
  // The roll of 90 takes y into z, and z then points left, to -x. The length of 2 shows that the
  // result is not normalised.
  EXPECT_EQ(n.vertNormal, Vector3(-2, 0, 0));

  // through a key point: its cached orientation is used (and filled)
  XWayCurveMetaPoint kp(nullptr, {0, 0, 5}, 0, 0, {0, 1, 0}, {2, 1}, 0, {1, 0, 0});
  // The key point's width of 2 doubles the section's z of 1, and the left of +x is +z, so the
  // vertex lands at 5 + 2 = 7.
  XWayMeshVert k = XWayMeshUtility::GetMeshVertBendedByKeyPoint(XWayMeshVert({0, 0, 1}, {0, 1, 0}), kp);
  EXPECT_EQ(k.vertPos, Vector3(0, 0, 7));  // two units to the left of a point heading along +x
  EXPECT_FALSE(kp._pointRotation == Quaternion::identity());
}

TEST(WayMesh, SourceTransformsRotateThenScaleThenOffset) {
  // The quarter turn about z takes (1, 0, 0) to (0, 1, 0), the scale makes it (0, 5, 0) and the
  // offset adds 3 in z. Scaling first would use the x factor and give y = 2 instead. The normal
  // takes the same turn and scale but no offset.
  XWayMeshVert v = XWayMeshUtility::GetMeshVertBendedByMesh({1, 0, 0}, {1, 0, 0}, {0, 0, 3}, {2, 5, 1},
                                                            Quaternion::AngleAxis(90, {0, 0, 1}));
  EXPECT_EQ(v.vertPos, Vector3(0, 5, 3));
  EXPECT_EQ(v.vertNormal, Vector3(0, 5, 0));  // scaled, not renormalised
  EXPECT_EQ(v.vertUV, Vector2(0, 0));
}

TEST(WayMesh, MirroredPreparationsFlipTrianglesAndMeasureTheirExtent) {
  auto quad = Quad();
  // Swapping the first two indices of each triangle reverses its winding: 0 1 2 becomes 1 0 2, and
  // 2 1 3 becomes 1 2 3.
  EXPECT_EQ(XWayMeshUtility::GetMeshTriangleReversed(*quad), (std::vector<int32_t>{1, 0, 2, 1, 2, 3}));
  struct Case {
    Vector3 scale;
    bool reversed;
  };
  // An odd number of negative axes mirrors the mesh and needs the flip; two negative axes amount
  // to a rotation, so the winding stays.
  for (const Case& c : {Case{{1, 1, 1}, false}, Case{{-1, 1, 1}, true}, Case{{-1, -1, 1}, false},
                        Case{{-1, -1, -1}, true}}) {
    auto b = XWayMeshBended::NewWayMeshBended(quad);
    b->meshScale = c.scale;
    b->meshOffset = {1, 0, 0};
    EXPECT_TRUE(b->RebuildMeshBended());
    EXPECT_EQ(b->bendedTriangles[0], c.reversed ? 1 : 0) << c.scale.x << c.scale.y << c.scale.z;
    ASSERT_EQ(b->bendedVerts.size(), 4u);
    // The scale comes before the offset of 1: x from 0 to 2 becomes 1 to 3, or, mirrored, -2 to 0
    // and then -1 to 1. The minimum and maximum are measured after mirroring, so the size stays
    // positive.
    EXPECT_EQ(b->bendedMinX, c.scale.x > 0 ? 1.0f : -1.0f);
    EXPECT_EQ(b->bendedMaxX, c.scale.x > 0 ? 3.0f : 1.0f);
    EXPECT_EQ(b->bendedSizeX, 2.0f);
  }
}

TEST(WayMesh, ValidityAndEquality) {
  engine::LogCapture log;
  auto bare = engine::Mesh::Create();
  bare->set_name("bare");
  // Ten vertices and no normals, so the counts differ.
  bare->set_vertices(std::vector<Vector3>(10));
  EXPECT_FALSE(XWayMeshBended::IsValidMesh(bare.get()));
  EXPECT_TRUE(log.Contains("src mesh verts and normals not same count | bare"));
  EXPECT_FALSE(XWayMeshBended::IsValidMesh(nullptr));
  auto quad = Quad();
  EXPECT_TRUE(XWayMeshBended::IsValidMesh(quad.get()));

  auto a = XWayMeshBended::NewWayMeshBended(quad), b = XWayMeshBended::NewWayMeshBended(quad);
  // A difference of a millionth counts as equal, so rounding noise this small does not ask for a
  // new preparation. The turn of one degree below does.
  b->meshOffset = {0, 0, 0.000001f};
  EXPECT_TRUE(*a == *b);
  EXPECT_FALSE(XWayMeshBended::Equals(a.get(), nullptr));
  EXPECT_TRUE(XWayMeshBended::Equals(nullptr, nullptr));
  b->meshRotate = Quaternion::AngleAxis(1, {0, 1, 0});
  EXPECT_FALSE(*a == *b);
  // The source is compared by identity: this quad has the same contents but is a different object.
  EXPECT_FALSE(*a == *XWayMeshBended::NewWayMeshBended(Quad()));  // another mesh object
}

}  // namespace

namespace {

TEST(WayMesh, ModifyTakesGivenSequencesAndCopiesTheRestFromTheSource) {
  engine::World world;
  engine::LogCapture log;
  auto src = Quad();
  // Four vertices would fit 16-bit indices, so a 32-bit result further down can come only from the
  // source's setting.
  ASSERT_TRUE(src->set_indexFormat(engine::IndexFormat::UInt32));
  src->set_uv({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  src->SetUVs(7, {{7, 0}, {7, 1}, {7, 2}, {7, 3}});

  // Without a source: 16-bit indices, the channels not given stay empty.
  auto bare = engine::Mesh::Create();
  const std::vector<Vector3> tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<int32_t> indices{0, 1, 2};
  XWayMeshUtility::MeshModify(false, nullptr, *bare, &indices, &tri, nullptr, nullptr);
  EXPECT_EQ(bare->indexFormat(), engine::IndexFormat::UInt16);
  EXPECT_EQ(bare->vertexCount(), 3);
  EXPECT_TRUE(bare->normals().empty());
  for (int c = 0; c < engine::Mesh::kTexCoordSets; ++c) EXPECT_TRUE(bare->GetUVs(c).empty()) << c;
  EXPECT_EQ(bare->bounds().max(), Vector3(1, 1, 0));

  // With one: its format and every channel not given; normals are kept as given, not recalculated.
  auto dest = engine::Mesh::Create();
  const std::vector<Vector3> normals(4, Vector3(0, 2, 0));
  XWayMeshUtility::MeshModify(true, src.get(), *dest, nullptr, nullptr, &normals, nullptr);
  EXPECT_EQ(dest->indexFormat(), engine::IndexFormat::UInt32);
  // The first argument, true, uploads the mesh and gives up its readable copy, so the checks that
  // follow read the device's data.
  EXPECT_FALSE(dest->isReadable());
  EXPECT_EQ(dest->DeviceVertices(), src->vertices());
  EXPECT_EQ(dest->DeviceUv(7), src->uv8());
  EXPECT_EQ(dest->DeviceSubMeshes().front(), src->triangles());
  EXPECT_TRUE(log.Texts(engine::LogType::Error).empty());
  dest->normals();  // refused once uploaded
  // This one error is the baseline for the last check, where an unchanged count shows that taking
  // from an uploaded source attempted no refused read.
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);

  // An uploaded source lends its index format only, without refused reads.
  auto next = engine::Mesh::Create();
  XWayMeshUtility::MeshModify(false, dest.get(), *next, &indices, &tri, nullptr, nullptr);
  EXPECT_EQ(next->indexFormat(), engine::IndexFormat::UInt32);
  EXPECT_TRUE(next->uv8().empty());
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
}

TEST(WayMesh, ModifyWritesMoreThan65536VerticesWith32BitIndices) {
  engine::World world;
  engine::LogCapture log;
  auto src = engine::Mesh::Create();  // 16-bit, positions only
  // With no normals or UVs here, there are no three-entry channels to be copied beside the far
  // larger vertex lists below.
  src->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // The two sides of the limit: 65536 vertices end at index 65535, the highest that 16 bits hold,
  // and one more vertex needs index 65536.
  for (const int count : {65536, 65537}) {
    auto dest = engine::Mesh::Create();
    const std::vector<Vector3> positions(static_cast<size_t>(count));
    // The last index names the last vertex, so a value cut to 16 bits would show up: 65536 would
    // read back as 0.
    const std::vector<int32_t> indices{0, 1, count - 1};
    XWayMeshUtility::MeshModify(false, src.get(), *dest, &indices, &positions, nullptr, nullptr);
    EXPECT_EQ(dest->vertexCount(), count);
    EXPECT_EQ(dest->triangles(), (std::vector<int>{0, 1, count - 1}));
    EXPECT_EQ(dest->indexFormat(), count > 65536 ? engine::IndexFormat::UInt32 : engine::IndexFormat::UInt16);
  }
  EXPECT_TRUE(log.Texts(engine::LogType::Error).empty());
}

}  // namespace
