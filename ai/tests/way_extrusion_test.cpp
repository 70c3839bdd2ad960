// Roads swept along ways: rings of the cross-section at evenly spaced samples (closed rings, so the
// plane shows from both sides), texture v from the distance, one segment per way or per curve,
// rebuilds that never reuse what is being removed and release every mesh and material copy,
// colours and the scrolling offset through the property block, and the 16-bit boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "ai/XAIComponentTypes.h"
#include "ai/XWayCurveMeta.h"
#include "ai/XWayMeshExtrusion.h"
#include "ai/XWayMeshJoint.h"
#include "ai/XWayMeshSower.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Builds a way along x with one node per value. Curves are stored one per node, so {0, 2} gives
// two entries though only one stretch lies between the nodes. nodeDirection is a point one unit
// past the node, not a unit vector.
std::shared_ptr<XWayCurveMetaPath> StraightWay(std::vector<float> xs, Vector2 scale = {1, 1}) {
  auto p = std::make_shared<XWayCurveMetaPath>();
  p->wayTag = "road";
  for (float x : xs) {
    auto n = std::make_shared<XWayCurveMetaNode>();
    n->nodePosition = {x, 0, 0};
    n->nodeDirection = {x + 1, 0, 0};
    n->nodeScale = scale;
    p->wayNodes.push_back(n);
    p->wayCurves.push_back(std::make_shared<XWayCurveMetaBezier>());
  }
  return p;
}

// The world is declared first because the later member initialisers already create game objects.
// Road() fills the road pointer, which Segment() and MeshOf() then read, so neither helper works
// before a road is set.
struct WayExtrusion : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  // The cap is static and outlives a test, so its value is kept here and put back by the
  // destructor; otherwise a test that lowers it would change the ones after it.
  int64_t savedCap = XWayMeshExtrusion::gMaxSegmentVertices;
  XWayCurveMeta* ways = engine::GameObject::Create("ways")->AddComponent<XWayCurveMeta>();
  XWayMeshExtrusion* road = nullptr;
  std::shared_ptr<engine::Material> mat = engine::Material::Create("Road");

  ~WayExtrusion() override { XWayMeshExtrusion::gMaxSegmentVertices = savedCap; }

  // A road on the way, built in the frames that follow its creation.
  XWayMeshExtrusion* Road(std::shared_ptr<XWayCurveMetaPath> way, bool combine = true, float spacing = 0.5f) {
    // The order matters: the way is in place and initialised before the road refers to it, and
    // every road field is set before the first frame runs, so the build sees the full setup.
    ways->wayPaths = {std::move(way)};
    ways->InitWayCurveStart();
    road = engine::GameObject::Create("road")->AddComponent<XWayMeshExtrusion>();
    road->wayMeta = engine::Ref<XWayCurveMeta>(ways);
    road->wayTag = "road";
    road->extrusCombine = combine;
    road->extrusSpacing = spacing;
    road->extrusMat = mat;
    Frames(2);
    return road;
  }
  // Steps are a fixed 1/60 s, which lets the scrolling test count its period in frames: 30 of them
  // make 0.5 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }
  // at() throws on a missing index, so tests assert the size of the segment list first where the
  // count is in question.
  XWayMeshExtrusSegment* Segment(size_t i) const { return road->extrusSegments.at(i).Get(); }
  // Dereferences the mesh, so it is only for segments that were built. A failed build leaves
  // segmentMesh null and has to be checked through Segment().
  const engine::Mesh& MeshOf(size_t i) const { return *Segment(i)->segmentMesh; }
};

TEST_F(WayExtrusion, APlaneAlongAStraightWayIsAStripOfClosedRings) {
  auto way = StraightWay({0, 2}, {2, 3});
  // An offset of 0.25 in y shows up as a constant added to v on every ring; the x part stays 0 and
  // leaves u alone.
  way->wayCurves[0]->curveUvOffset = {0, 0.25f};
  Road(way);
  ASSERT_EQ(road->extrusSegments.size(), 1u);
  const engine::Mesh& m = MeshOf(0);
  EXPECT_FALSE(m.isReadable());  // uploaded
  EXPECT_EQ(m.indexFormat(), engine::IndexFormat::UInt16);
  // Two units at spacing 0.5 give 5 rings of 2 points, so 10 vertices. The 4 gaps between rings
  // hold 2 edges each, there and back, at 6 indices per edge: 4 x 2 x 6 = 48.
  ASSERT_EQ(m.DeviceVertices().size(), 10u);
  const std::vector<int>& tris = m.DeviceSubMeshes().front();
  ASSERT_EQ(tris.size(), 48u);
  // Each strip quad with both windings: ring i is vertices 2i (left) and 2i + 1 (right).
  std::set<std::array<int, 3>> got;
  // A set makes the order of the triangles irrelevant, but each triple must still start at the
  // expected vertex, since rotated triples compare as different.
  for (size_t k = 0; k < tris.size(); k += 3) got.insert({tris[k], tris[k + 1], tris[k + 2]});
  for (int i = 0; i < 4; ++i) {
    // For the first quad a and b are ring 0 and c and d ring 1: the edge from a to b gives two
    // triangles, and the edge back from b to a gives the same quad facing the other way.
    const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    for (const std::array<int, 3>& t :
         {std::array{b, a, c}, std::array{c, d, b}, std::array{a, b, d}, std::array{d, c, a}})
      EXPECT_TRUE(got.count(t)) << i;
  }
  // Travel along +x with up +y: the point's right is -z. Shape x scales by the width (2).
  const Vector3 right(0, 0, -1);
  for (int i = 0; i < 5; ++i) {
    const Vector3 centre(0.5f * i, 0, 0);
    // The half width is 0.5 x 2 = 1. The height scale of 3 leaves no trace here, because the
    // plane's points lie at height 0.
    EXPECT_LT(Vector3::Distance(m.DeviceVertices()[2 * i], centre - right * 1.0f), 1e-5f) << i;
    EXPECT_LT(Vector3::Distance(m.DeviceVertices()[2 * i + 1], centre + right * 1.0f), 1e-5f) << i;
    EXPECT_EQ(m.DeviceUv()[2 * i], Vector2(0, 0.5f * i + 0.25f));
    EXPECT_EQ(m.DeviceUv()[2 * i + 1].x, 1.0f);
    // The normal (0.5, 0.5) is placed, not renormalised.
    EXPECT_NEAR(m.DeviceNormals()[2 * i].magnitude(), std::sqrt(0.5f), 1e-6f);
  }
  EXPECT_EQ(Segment(0)->gameObject()->name(), "ExtrusSegment-0");
  EXPECT_EQ(m.name(), "ExtrusSegment-0");
  EXPECT_EQ(m.hideFlags(), engine::HideFlags::HideAndDontSave);
}

TEST_F(WayExtrusion, RingsFollowTheHeightScaleAndTheTextureScale) {
  auto way = StraightWay({0, 2}, {2, 3});
  auto* r = Road(way, true, 1.0f);
  auto shape = std::make_shared<XWayMeshExtrusShape2D>();
  // Three points make a closed ring with three edges. Each has its own uvX, so a vertex can be
  // traced back to its point through u.
  shape->shapeVerts = {{{0.5f, 1}, {0, 1}, 0}, {{-0.5f, 0}, {0, 1}, 1}, {{0, -1}, {0, -1}, 0.5f}};
  r->extrusShape2D = shape;
  r->extrusUvScaleOffset = {1, 2, 0, 0};
  r->RebuildExtrusion();
  // A rebuild swaps the segment list at once, but the tests let a frame pass before they read the
  // new meshes.
  Frames(1);
  const engine::Mesh& m = MeshOf(0);
  ASSERT_EQ(m.DeviceVertices().size(), 9u);  // 3 rings of 3
  // Two gaps between rings, three edges round the ring, six indices per edge: 36.
  EXPECT_EQ(m.DeviceSubMeshes().front().size(), 2u * 3 * 6);
  // x 0.5 times width 2 along the right (-z), y 1 times height 3 along up.
  EXPECT_LT(Vector3::Distance(m.DeviceVertices()[3], Vector3(1, 3, -1)), 1e-5f);
  // Vertex 5 is ring 1, point 2: height -1 times 3, with no sideways shift.
  EXPECT_LT(Vector3::Distance(m.DeviceVertices()[5], Vector3(1, -3, 0)), 1e-5f);
  // Vertex 8 is the last point of the last ring. Its u is the point's own 0.5, and its v is the
  // distance 2 times the texture scale 2.
  EXPECT_EQ(m.DeviceUv()[8], Vector2(0.5f, 4));
}

// At the spacing asked for, 0.05, one unit would take 21 rings and 42 vertices. Raised to 0.1 it
// takes 11 rings of 2, so 22.
TEST_F(WayExtrusion, SpacingBelowATenthIsRaisedBeforeItIsEvened) {
  Road(StraightWay({0, 1}), true, 0.05f);
  EXPECT_EQ(MeshOf(0).DeviceVertices().size(), 22u);  // 11 rings: 0, 0.1, ..., 1
}

TEST_F(WayExtrusion, SegmentsPerCurveOrOneForTheWholeWay) {
  Road(StraightWay({0, 2, 4}), false);
  ASSERT_EQ(road->extrusSegments.size(), 2u);
  EXPECT_EQ(Segment(1)->gameObject()->name(), "ExtrusSegment-1");
  // The range is measured along the whole way, not from the start of the curve: the second curve
  // covers 2 to 4.
  EXPECT_EQ(Segment(1)->segmentRangeBegin, 2.0f);
  EXPECT_EQ(Segment(1)->segmentRangeEnd, 4.0f);
  EXPECT_EQ(MeshOf(1).DeviceVertices().front(), Vector3(2, 0, 0.5f));

  road->extrusCombine = true;
  road->RebuildExtrusion();
  Frames(1);
  ASSERT_EQ(road->extrusSegments.size(), 1u);
  EXPECT_EQ(Segment(0)->gameObject()->name(), "ExtrusSegment-0");
  const auto& v = MeshOf(0).DeviceVertices();
  ASSERT_EQ(v.size(), 20u);  // 5 rings per curve; the middle node twice
  // Vertices 8 and 10 are the left points of rings 4 and 5, the last ring of the first curve and
  // the first ring of the second. Both sit on the middle node, so 2 x 5 x 2 = 20 vertices rather
  // than 18.
  EXPECT_EQ(v[8], v[10]);
  EXPECT_EQ(v[8], Vector3(2, 0, 0.5f));
}

// A single node starts no curve. Per curve that means there is nothing to make a segment for,
// while the combined mode still makes its one segment, whose mesh then fails with an error and
// stays null.
TEST_F(WayExtrusion, AWayOfOneNodeGivesNoSegmentOrAFailedOne) {
  Road(StraightWay({0}), false);
  EXPECT_TRUE(road->extrusSegments.empty());
  road->extrusCombine = true;
  road->RebuildExtrusion();
  Frames(1);
  ASSERT_EQ(road->extrusSegments.size(), 1u);
  EXPECT_EQ(Segment(0)->segmentMesh, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Extrusion BuildSegmentMesh failed | ExtrusSegment-0"));
}

TEST_F(WayExtrusion, ColoursByIndexAndTheScrollingOffset) {
  Road(StraightWay({0, 2, 4}), false);
  auto red = std::make_shared<XWayMeshExtrusSegArgs>();
  red->segColor = {1, 0, 0, 1};
  // Only index 0 has arguments. Segment 1 finds none and falls back to white, and an index of -1
  // is answered with null like one past the end.
  road->extrusSegsArgs = {red};
  road->extrusUvOffsetSetTime = 0.5f;
  road->RebuildExtrusion();
  Frames(1);
  auto colour = [&](size_t i) { return Segment(i)->segmentMeshRender->propertyBlock().GetColor("_UvColor"); };
  EXPECT_EQ(colour(0), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(colour(1), engine::Color(1, 1, 1, 1));
  EXPECT_EQ(road->FindExtrusSegArgs(1), nullptr);
  EXPECT_EQ(road->FindExtrusSegArgs(-1), nullptr);

  // 30 frames of 1/60 s make a period: the offset then drops by one frame's delta.
  auto w = [&](size_t i) {
    return Segment(i)->segmentMeshRender->propertyBlock().GetVector("_UvScaleOffset").w;
  };
  // Readings come 20, 40 and 70 frames after this one, which puts them after no, one and two
  // period ends. The last one reads segment 0 against segment 1's start value, so it also shows
  // that both segments scroll together.
  const float before = w(1);
  Frames(20);
  EXPECT_EQ(w(1), before);
  Frames(20);
  EXPECT_NEAR(w(1), before - 1.0f / 60, 1e-4f);
  Frames(30);
  EXPECT_NEAR(w(0), before - 2.0f / 60, 1e-4f);
}

TEST_F(WayExtrusion, RebuildsMakeFreshSegmentsAndReleaseEveryMeshAndMaterialCopy) {
  Road(StraightWay({0, 2, 4}), false);
  // Weak pointers let the test watch the objects without keeping them alive. An object counts as
  // live only if it still exists and has not been destroyed.
  std::vector<std::weak_ptr<engine::Object>> made;
  auto live = [&] {
    return std::count_if(made.begin(), made.end(), [](const auto& w) {
      auto o = w.lock();
      return o && !o->IsDestroyed();
    });
  };
  for (int round = 0; round < 100; ++round) {
    // The old pointer is only compared, never followed, since its segment is on its way out after
    // the rebuild.
    const XWayMeshExtrusSegment* old = Segment(0);
    road->RebuildExtrusion();
    road->RebuildExtrusion();  // the same frame: the first rebuild's segments are going too
    ASSERT_EQ(road->extrusSegments.size(), 2u);
    EXPECT_NE(Segment(0), old);
    Frames(1);
    for (size_t i = 0; i < 2; ++i) {
      // Collected after the frame, so only the second rebuild's objects are tracked: 2 segments
      // with a mesh and a material each make the 4 live ones, however many rounds went before.
      // Segments of the first rebuild are covered by the child counts after the loop.
      made.push_back(Segment(i)->segmentMesh);
      made.push_back(Segment(i)->_segmentMat);
    }
    EXPECT_EQ(live(), 4) << round;
  }
  engine::Transform* extrusRoot = road->_extrusRoot->transform();
  EXPECT_EQ(extrusRoot->childCount(), 2);
  EXPECT_EQ(road->_trashRoot->transform()->childCount(), 0);
  EXPECT_FALSE(road->_trashRoot->activeSelf());
  // Each segment renders with its own copy of the road material.
  EXPECT_NE(Segment(0)->segmentMeshRender->sharedMaterial(), mat.get());
  EXPECT_EQ(Segment(0)->segmentMeshRender->sharedMaterial(), Segment(0)->_segmentMat.get());
  EXPECT_EQ(Segment(0)->_segmentMat->shaderName(), "Road");
}

TEST_F(WayExtrusion, ASegmentKeepsTheMaterialOfARendererItAlreadyHas) {
  Road(StraightWay({0, 2}));
  auto own = engine::Material::Create("Own");
  auto* go = engine::GameObject::Create("custom");
  // The material is set before the segment component is initialised, which is the case under test:
  // a renderer that is already there keeps its material instead of getting a copy of the road's.
  go->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(own);
  auto* segment = go->AddComponent<XWayMeshExtrusSegment>();
  // The range is given as -3 to 2; the start is raised to 0, the beginning of the way.
  segment->InitExtrusSegment(road, true, 0, -3, 2);
  EXPECT_EQ(segment->segmentRangeBegin, 0.0f);
  EXPECT_EQ(go->GetComponent<engine::MeshRenderer>()->sharedMaterial(), own.get());
  EXPECT_TRUE(segment->RebuildExtrusSegment());
}

TEST_F(WayExtrusion, PastWhat16BitIndicesHoldASegmentUses32BitOnes) {
  // Spacing equal to the way's length leaves just the two end rings, so the vertex count is
  // exactly twice the shape's point count and can be placed right at the 16-bit limit.
  Road(StraightWay({0, 2}), true, 2.0f);  // two rings
  // 32768 points give 65536 vertices with a highest index of 65535, the last that fits 16 bits.
  // One more point gives 65538 vertices and index 65537, which needs 32.
  for (const int ring : {32768, 32769}) {
    auto shape = std::make_shared<XWayMeshExtrusShape2D>();
    shape->shapeVerts.resize(static_cast<size_t>(ring));
    for (int j = 0; j < ring; ++j)
      shape->shapeVerts[static_cast<size_t>(j)].point = {static_cast<float>(j), 0};
    road->extrusShape2D = shape;
    // Rebuilding the segment directly builds its mesh within the call, so no frame is needed
    // before reading it.
    ASSERT_TRUE(Segment(0)->RebuildExtrusSegment());
    const engine::Mesh& m = MeshOf(0);
    EXPECT_EQ(m.DeviceVertices().size(), 2u * ring);
    EXPECT_EQ(m.indexFormat(), ring == 32768 ? engine::IndexFormat::UInt16 : engine::IndexFormat::UInt32);
    EXPECT_EQ(*std::max_element(m.DeviceSubMeshes().front().begin(), m.DeviceSubMeshes().front().end()),
              2 * ring - 1);
  }
  // Past the vertex cap: an error, and the segment keeps its mesh.
  XWayMeshExtrusion::gMaxSegmentVertices = 1000;
  // The shape still has 32769 points, so the next rebuild wants 65538 vertices against a cap of
  // 1000. The unchanged pointer shows that the refusal comes before the old mesh is given up.
  const engine::Mesh* kept = Segment(0)->segmentMesh.get();
  EXPECT_FALSE(Segment(0)->RebuildExtrusSegment());
  EXPECT_EQ(Segment(0)->segmentMesh.get(), kept);
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "Extrusion segment is past the vertex cap | ExtrusSegment-0"));
}

TEST_F(WayExtrusion, NothingIsBuiltForAnInvalidRoad) {
  Road(StraightWay({0, 2}));
  const XWayMeshExtrusSegment* built = Segment(0);
  // Each case breaks one condition: a tag no way carries, an empty tag, a shape of a single point,
  // and no way component at all.
  for (auto spoil : std::vector<void (*)(XWayMeshExtrusion&)>{
           [](XWayMeshExtrusion& e) { e.wayTag = "elsewhere"; }, [](XWayMeshExtrusion& e) { e.wayTag = ""; },
           [](XWayMeshExtrusion& e) { e.extrusShape2D->shapeVerts.resize(1); },
           [](XWayMeshExtrusion& e) { e.wayMeta = nullptr; }}) {
    // The shape is copied by value because one case shrinks it in place; keeping just the shared
    // pointer would keep the damaged shape.
    auto saved = std::make_shared<XWayMeshExtrusShape2D>(*road->extrusShape2D);
    const auto savedMeta = road->wayMeta;
    const auto savedTag = road->wayTag;
    spoil(*road);
    road->RebuildExtrusion();
    // The same segment is still in the list, so an invalid road is turned away before its existing
    // segments are removed.
    EXPECT_EQ(Segment(0), built);
    // Everything is put back after each case, so that the next one fails for its own reason alone.
    road->extrusShape2D = saved, road->wayMeta = savedMeta, road->wayTag = savedTag;
  }
}

TEST_F(WayExtrusion, RoadBuildersFromABundleTemplateFollowTheCopysWays) {
  using engine::jet::ValueType;
  using engine::jet::WriteComponent;
  using engine::jet::WriteObject;
  using engine::jet::WriteValue;
  // The template names its components by string, so their types are registered before the bundle
  // is loaded.
  XAIComponentTypes::Register();
  auto v2 = [](float x, float y) { return WriteValue::Floats(ValueType::Vector2, {x, y}); };
  // Fields left out of a record, such as nodeScale here and everything in the two curve records,
  // are left to their defaults.
  auto node = [](float x) {
    return WriteValue::Record({{"nodePosition", WriteValue::Floats(ValueType::Vector3, {x, 0, 0})},
                               {"nodeDirection", WriteValue::Floats(ValueType::Vector3, {x + 1, 0, 0})}});
  };
  auto vert = [&](float x, float u) {
    return WriteValue::Record({{"point", v2(x, 0)}, {"normal", v2(0, 1)}, {"uvX", WriteValue::Float(u)}});
  };
  // Objects refer to each other by their index in this list: parent 0 is Ways, and
  // WriteValue::Object(2) is Tree.
  std::vector<WriteObject> o(3);
  o[0].name = "Ways";
  o[0].components = {WriteComponent{
      "XWayCurveMeta",
      true,
      {{"wayPaths",
        WriteValue::Array({WriteValue::Record(
            {{"wayTag", WriteValue::String("main")},
             {"wayNodes", WriteValue::Array({node(0), node(4)})},
             {"wayCurves", WriteValue::Array({WriteValue::Record({}), WriteValue::Record({})})}})})}}}};
  o[1].name = "Builders";
  o[1].parent = 0;
  o[1].components = {
      WriteComponent{
          "XWayMeshExtrusion",
          true,
          {{"wayMeta", WriteValue::Object(0)},
           {"wayTag", WriteValue::String("main")},
           {"extrusSpacing", WriteValue::Float(2)},
           {"extrusSegsArgs", WriteValue::Array({WriteValue::Record(
                                  {{"segColor", WriteValue::Floats(ValueType::Color, {0, 1, 0, 1})}})})},
           {"extrusShape2D", WriteValue::Record({{"shapeVerts", WriteValue::Array({vert(-2, 0), vert(0, 0.5f),
                                                                                   vert(2, 1)})}})}}},
      WriteComponent{"XWayMeshJoint",
                     true,
                     {{"wayMeta", WriteValue::Object(0)},
                      {"wayTag", WriteValue::String("main")},
                      {"jointBendMode", WriteValue::Int(3)},
                      {"jointUVScale", v2(1, 0.5f)},
                      {"jointMeshScale", WriteValue::Floats(ValueType::Vector3, {1, 2, 1})}}},
      WriteComponent{"XWayMeshSower",
                     true,
                     {{"wayMeta", WriteValue::Object(0)},
                      {"wayTag", WriteValue::String("main")},
                      {"sowerSeed", WriteValue::Object(2)},
                      {"sowerSpacing", WriteValue::Float(2)},
                      {"sowerRandSeed", WriteValue::Int(9)}}}};
  o[2].name = "Tree";
  o[2].parent = 0;
  engine::jet::Writer w("roads.jet");
  w.AddTemplate("assets/res/map/roads.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("roads");
  ASSERT_TRUE(prefab);
  // The references were written against the template's objects. The checks below compare them with
  // the copy's own components and children, so a reference still pointing into the template would
  // fail.
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  ASSERT_TRUE(copy);
  auto* copiedWays = copy->GetComponent<XWayCurveMeta>();
  engine::GameObject* builders = copy->transform()->Find("Builders")->gameObject();
  // Stored in the fixture's pointer so that Segment() and MeshOf() work on the copied road as
  // well.
  road = builders->GetComponent<XWayMeshExtrusion>();
  auto* joint = builders->GetComponent<XWayMeshJoint>();
  auto* sower = builders->GetComponent<XWayMeshSower>();
  ASSERT_TRUE(road && joint && sower);
  EXPECT_EQ(road->wayMeta.Get(), copiedWays);
  EXPECT_EQ(joint->wayMeta.Get(), copiedWays);
  EXPECT_EQ(sower->wayMeta.Get(), copiedWays);
  EXPECT_EQ(sower->sowerSeed.Get(), copy->transform()->Find("Tree")->gameObject());
  // The mode was written as the plain integer 3 and has to arrive as the matching enum value.
  EXPECT_EQ(joint->jointBendMode, XWayMeshBendMode::Stretch);
  EXPECT_EQ(joint->jointUVScale, Vector2(1, 0.5f));
  EXPECT_EQ(joint->jointMeshScale, Vector3(1, 2, 1));
  EXPECT_EQ(sower->sowerSpacing, 2.0f);
  EXPECT_EQ(sower->sowerRandSeed, 9);
  ASSERT_EQ(road->extrusShape2D->shapeVerts.size(), 3u);
  EXPECT_EQ(road->extrusShape2D->shapeVerts[2].uvX, 1.0f);

  Frames(2);  // created while playing: the road builds itself
  ASSERT_EQ(road->extrusSegments.size(), 1u);
  // The copied way is 4 long and the spacing 2, so the rings stand at 0, 2 and 4.
  EXPECT_EQ(MeshOf(0).DeviceVertices().size(), 9u);  // 3 rings of 3
  EXPECT_EQ(Segment(0)->segmentMeshRender->propertyBlock().GetColor("_UvColor"), engine::Color(0, 1, 0, 1));
}

}  // namespace
