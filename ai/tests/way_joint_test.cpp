// Meshes laid along ways: whole copies repeated with their indices offset, one copy stretched over
// the covered length with u from the way's distance, one copy from a part's start wrapping round a
// closed way; parts per curve or for the whole way, never reusing what a rebuild is removing, and
// releasing every mesh and material copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ai/XWayCurveMeta.h"
#include "ai/XWayMeshJoint.h"
#include "ai/XWayMeshTree.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Mode = XWayMeshBendMode;

std::shared_ptr<XWayCurveMetaPath> Way(std::vector<Vector3> points, bool ring = false) {
  auto p = std::make_shared<XWayCurveMetaPath>();
  p->wayTag = "fence";
  p->pathCloseRing = ring;
  for (Vector3 at : points) {
    auto n = std::make_shared<XWayCurveMetaNode>();
    n->nodePosition = at;
    n->nodeDirection = at + Vector3(0, 0, 1);  // unused by straight segments
    p->wayNodes.push_back(n);
    p->wayCurves.push_back(std::make_shared<XWayCurveMetaBezier>());
  }
  return p;
}

// Two units long along x, one up: a quad at the way's centre line.
std::shared_ptr<engine::Mesh> Panel(float length = 2) {
  auto m = engine::Mesh::Create();
  m->set_name("panel");
  m->set_vertices({{0, 0, 0}, {length, 0, 0}, {0, 1, 0}, {length, 1, 0}});
  m->set_normals(std::vector<Vector3>(4, Vector3(0, 0, 1)));
  m->set_uv({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  m->SetUVs(3, {{3, 0}, {3, 1}, {3, 2}, {3, 3}});
  m->set_triangles({0, 2, 1, 1, 2, 3});
  return m;
}

struct WayJoints : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  int64_t savedCap = XWayMeshJoint::gMaxPartVertices;
  XWayCurveMeta* ways = engine::GameObject::Create("ways")->AddComponent<XWayCurveMeta>();
  XWayMeshJoint* joint = engine::GameObject::Create("joint")->AddComponent<XWayMeshJoint>();
  std::shared_ptr<engine::Material> mat = engine::Material::Create("Fence");

  ~WayJoints() override { XWayMeshJoint::gMaxPartVertices = savedCap; }

  void Lay(std::shared_ptr<XWayCurveMetaPath> way, Mode mode, bool combine,
           std::shared_ptr<engine::Mesh> mesh = Panel()) {
    ways->wayPaths = {std::move(way)};
    ways->InitWayCurveStart();
    joint->wayMeta = engine::Ref<XWayCurveMeta>(ways);
    joint->wayTag = "fence";
    joint->jointBendMode = mode;
    joint->jointCombine = combine;
    joint->jointMesh = std::move(mesh);
    joint->jointMat = mat;
    joint->RebuildJoints();
  }
  XWayMeshJointPart* Part(int number) const {
    engine::GameObject* go = XWayMeshTree::FindLiveChild(joint->_jointRoot->transform(),
                                                         XWayMeshTree::IndexedName("JointPart", number));
    return go ? go->GetComponent<XWayMeshJointPart>() : nullptr;
  }
  static float MaxX(const engine::Mesh& m) {
    float x = -1e9f;
    for (const Vector3& v : m.DeviceVertices()) x = std::max(x, v.x);
    return x;
  }
};

TEST_F(WayJoints, RepeatLaysWholeCopiesThatFit) {
  // Per curve: a 2-unit mesh on a 7-unit curve gives 3 copies over 0 to 6; the last unit stays empty.
  Lay(Way({{0, 0, 0}, {7, 0, 0}}), Mode::Repeat, false);
  ASSERT_TRUE(Part(1) && Part(1)->jointPartMesh);
  const engine::Mesh& m = *Part(1)->jointPartMesh;
  EXPECT_FALSE(m.isReadable());
  ASSERT_EQ(m.DeviceVertices().size(), 12u);
  EXPECT_EQ(m.DeviceSubMeshes().front(),
            (std::vector<int>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7, 8, 10, 9, 9, 10, 11}));
  EXPECT_LT(Vector3::Distance(m.DeviceVertices()[11], {6, 1, 0}), 1e-5f);
  EXPECT_LT(Vector3::Distance(m.DeviceVertices()[4], {2, 0, 0}), 1e-5f);
  EXPECT_EQ(m.DeviceUv(3).size(), 12u);  // every channel once per copy
  EXPECT_EQ(m.DeviceUv(3)[9], Vector2(3, 1));
  EXPECT_EQ(m.name(), "JointPart-1");

  // Combined on a 6-unit way: 3 copies, none past the way's end.
  Lay(Way({{0, 0, 0}, {6, 0, 0}}), Mode::Repeat, true);
  ASSERT_TRUE(Part(0) && Part(0)->jointPartMesh);
  EXPECT_EQ(Part(0)->jointPartMesh->DeviceVertices().size(), 12u);
  EXPECT_LE(MaxX(*Part(0)->jointPartMesh), 6.0f);
}

TEST_F(WayJoints, RepeatOfAMeshWithoutLengthOrWithTooManyCopies) {
  auto flat = Panel(0);  // every vertex at x 0
  Lay(Way({{0, 0, 0}, {7, 0, 0}}), Mode::Repeat, false, flat);
  ASSERT_TRUE(Part(1)->jointPartMesh);
  EXPECT_TRUE(Part(1)->jointPartMesh->DeviceVertices().empty());

  XWayMeshJoint::gMaxPartVertices = 1000;
  Lay(Way({{0, 0, 0}, {7, 0, 0}}), Mode::Repeat, false, Panel(0.001f));  // 7,000 copies of 4
  EXPECT_EQ(Part(1)->jointPartMesh, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "joint part is past the vertex cap | JointPart-1"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "joint Build part Mesh failed | JointPart-1"));
}

TEST_F(WayJoints, ManyCopiesOfASixteenBitSourceAreWrittenWith32BitIndices) {
  // 16,385 copies of 4 vertices pass 65,536: the source's 16-bit format would wrap.
  Lay(Way({{0, 0, 0}, {32770, 0, 0}}), Mode::Repeat, true);
  const engine::Mesh& m = *Part(0)->jointPartMesh;
  EXPECT_EQ(m.DeviceVertices().size(), 65540u);
  EXPECT_EQ(m.indexFormat(), engine::IndexFormat::UInt32);
  EXPECT_EQ(m.DeviceSubMeshes().front().back(), 65539);
}

TEST_F(WayJoints, StretchSpreadsOneCopyWithUFromTheWaysDistance) {
  joint->jointUVOffset = {0, 1};
  joint->jointUVScale = {1, 0.5f};
  Lay(Way({{0, 0, 0}, {7, 0, 0}}), Mode::Stretch, false);
  const engine::Mesh& m = *Part(1)->jointPartMesh;
  EXPECT_NEAR(MaxX(m), 7.0f, 1e-5f);
  EXPECT_LT(Vector3::Distance(m.DeviceVertices()[3], {7, 1, 0}), 1e-5f);
  // u = 0.5 x (distance + 1); v from the source's own channel 0.
  EXPECT_NEAR(m.DeviceUv()[1].x, 4.0f, 1e-5f);
  EXPECT_EQ(m.DeviceUv()[2], Vector2(0.5f, 1));
  EXPECT_EQ(m.DeviceUv(3)[3], Vector2(3, 3));

  // Combined over two curves: u runs within each curve, so it starts again at the second one.
  Lay(Way({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}), Mode::Stretch, true);
  const engine::Mesh& both = *Part(0)->jointPartMesh;
  EXPECT_LT(Vector3::Distance(both.DeviceVertices()[1], {4, 0, 4}), 1e-4f);
  EXPECT_NEAR(both.DeviceUv()[1].x, 0.5f * (4 + 1), 1e-4f);

  // A mesh without length collapses onto the part's start.
  Lay(Way({{0, 0, 0}, {3, 0, 0}, {7, 0, 0}}), Mode::Stretch, false, Panel(0));
  for (const Vector3& v : Part(2)->jointPartMesh->DeviceVertices()) EXPECT_NEAR(v.x, 3.0f, 1e-5f);
}

TEST_F(WayJoints, OnceWrapsRoundAClosedWayAndPilesUpAtAnOpenWaysEnd) {
  // The closing curve, (0, 0, 1) back to the start, is 1 long: the mesh's far end wraps 1 unit on.
  Lay(Way({{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 1}}, true), Mode::Once, false);
  const engine::Mesh& ring = *Part(4)->jointPartMesh;
  EXPECT_LT(Vector3::Distance(ring.DeviceVertices()[0], {0, 0, 1}), 1e-4f);
  EXPECT_LT(Vector3::Distance(ring.DeviceVertices()[1], {1, 0, 0}), 1e-4f);

  Lay(Way({{0, 0, 0}, {4, 0, 0}, {5, 0, 0}}), Mode::Once, false);
  const engine::Mesh& open = *Part(2)->jointPartMesh;
  EXPECT_LT(Vector3::Distance(open.DeviceVertices()[0], {4, 0, 0}), 1e-5f);
  EXPECT_LT(Vector3::Distance(open.DeviceVertices()[1], {5, 0, 0}), 1e-5f);
  EXPECT_EQ(open.DeviceUv(3)[2], Vector2(3, 2));  // the source's channels
}

TEST_F(WayJoints, PartsPerCurveWithTheirOffsetsAndRanges) {
  joint->jointUVOffset = {0, 1};
  Lay(Way({{0, 0, 0}, {4, 0, 0}, {4, 0, 5}}), Mode::Once, false);
  ASSERT_TRUE(Part(1) && Part(2));
  EXPECT_EQ(Part(3), nullptr);  // the open way's last node starts no curve
  EXPECT_EQ(Part(1)->jointPartUVOffset, Vector2(0, 1));
  EXPECT_EQ(Part(2)->jointPartUVOffset, Vector2(0, 5));
  EXPECT_EQ(Part(2)->jointPartRangeBegin, 4.0f);
  EXPECT_EQ(Part(2)->jointPartRangeEnd, 9.0f);
  EXPECT_EQ(Part(2)->jointPartIndex, 1);
  EXPECT_EQ(joint->jointPartMats.size(), 2u);

  joint->jointCombine = true;
  joint->RebuildJoints();
  ASSERT_TRUE(Part(0));
  EXPECT_EQ(Part(0)->jointPartIndex, -1);
  EXPECT_EQ(Part(0)->jointPartRangeEnd, 9.0f);
}

TEST_F(WayJoints, ModeNoneAndABadSourceMeshGiveNoMesh) {
  Lay(Way({{0, 0, 0}, {4, 0, 0}}), Mode::None, false);
  ASSERT_TRUE(Part(1));
  EXPECT_EQ(Part(1)->jointPartMesh, nullptr);
  EXPECT_NE(Part(1)->jointPartMeshRender->sharedMaterial(), nullptr);
  EXPECT_TRUE(log.Texts(engine::LogType::Error).empty());

  auto bad = engine::Mesh::Create();
  bad->set_name("bad");
  bad->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Lay(Way({{0, 0, 0}, {4, 0, 0}}), Mode::Once, false, bad);
  EXPECT_EQ(Part(1)->jointPartMesh, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "src mesh verts and normals not same count | bad"));
}

TEST_F(WayJoints, RebuildsMakeFreshPartsAndReleaseEveryMeshAndMaterialCopy) {
  Lay(Way({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}), Mode::Repeat, false);
  std::vector<std::weak_ptr<engine::Object>> made;
  auto live = [&] {
    return std::count_if(made.begin(), made.end(), [](const auto& w) {
      auto o = w.lock();
      return o && !o->IsDestroyed();
    });
  };
  joint->updateInPlayMode = true;
  for (int round = 0; round < 100; ++round) {
    const XWayMeshJointPart* old = Part(1);
    joint->RebuildJoints();
    joint->needRebuildJoints = true;  // and again in this frame's update
    world.Step(1.0 / 60);
    ASSERT_TRUE(Part(1));
    EXPECT_NE(Part(1), old);
    for (int i : {1, 2}) {
      made.push_back(Part(i)->jointPartMesh);
      made.push_back(Part(i)->_jointPartMat);
    }
    EXPECT_EQ(live(), 4) << round;
  }
  EXPECT_EQ(joint->_jointRoot->transform()->childCount(), 2);
  // Outside play (or without updateInPlayMode) the flag alone does not rebuild while playing.
  joint->updateInPlayMode = false;
  joint->needRebuildJoints = true;
  const XWayMeshJointPart* kept = Part(1);
  world.Step(1.0 / 60);
  EXPECT_EQ(Part(1), kept);
  EXPECT_TRUE(joint->needRebuildJoints);
}

}  // namespace
