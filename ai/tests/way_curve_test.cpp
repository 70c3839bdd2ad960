// Way curves: key points and lengths in 32-bit floats (counts, a straight way's exact length, a
// quarter circle against pi r / 2), unit tangents, open and closed ways, lookups by distance
// (the first key point at or past d, curve boundaries), even spacing and distance sampling with
// its stall guards, orientations, the component's queries and a way loaded from a bundle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "ai/XAIComponentTypes.h"
#include "ai/XWayCurveMeta.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Node = XWayCurveMetaNode;
using Path = XWayCurveMetaPath;

std::shared_ptr<Node> MakeNode(Vector3 pos, Vector3 handle, int32_t samples = 0) {
  auto n = std::make_shared<Node>();
  // The handle is a point in the way's space, not an offset from the node, despite the field's
  // name. A curve leaves its first node towards this point and reaches its second node from the
  // mirror image of that node's handle.
  n->nodePosition = pos;
  n->nodeDirection = handle;
  n->nodeSamplesCount = samples;
  return n;
}

// A way through the nodes with one curve record per node, initialised.
std::shared_ptr<Path> MakeWay(std::vector<std::shared_ptr<Node>> nodes, bool ring = false, const char* tag = "way") {
  auto p = std::make_shared<Path>();
  p->wayTag = tag;
  p->pathCloseRing = ring;
  p->wayNodes = std::move(nodes);
  // An open way with n nodes uses n - 1 curves, but the record for the last node must exist as
  // well; a ring uses it for the closing curve.
  for (size_t i = 0; i < p->wayNodes.size(); ++i) p->wayCurves.push_back(std::make_shared<XWayCurveMetaBezier>());
  p->InitWayCurvePath();
  return p;
}

struct WayCurves : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  // The caps are static and shared by all curves, so they are saved before the test body runs and
  // put back by the destructor, even when an assertion ends the test early.
  int32_t savedNodeCap = XWayCurveMetaBezier::gMaxNodeSamples;
  int32_t savedDistanceCap = XWayCurveMetaBezier::gMaxDistanceSamples;
  ~WayCurves() override {
    XWayCurveMetaBezier::gMaxNodeSamples = savedNodeCap;
    XWayCurveMetaBezier::gMaxDistanceSamples = savedDistanceCap;
  }
};

TEST_F(WayCurves, KeyPointCountsFollowFloatStepping) {
  XWayCurveMetaBezier::gMaxNodeSamples = 64;
  struct Case {
    int32_t samples;
    size_t keyPoints;
    bool capped;
  };
  // A count of n steps the time by 1/n and normally gives n + 1 points. For 12 the rounded sum of
  // twelve steps stays below 1, so the end is added as a fourteenth point. 1/64 is exact in binary
  // and needs no extra one. Zero and negative counts leave the two ends, and 5000 is cut to the
  // cap of 64.
  for (const Case& c : {Case{0, 2, false}, Case{-3, 2, false}, Case{1, 2, false}, Case{4, 5, false},
                        Case{12, 14, false}, Case{64, 65, false}, Case{5000, 65, true}}) {
    // Cleared for each case, so a cap warning from an earlier one cannot answer for this one.
    log.Clear();
    auto way = MakeWay({MakeNode({0, 0, 0}, {1, 2, 0}, c.samples), MakeNode({3, 0, 0}, {4, -1, 0})});
    const auto& kp = way->wayCurves[0]->curveKeyPoints;
    EXPECT_EQ(kp.size(), c.keyPoints) << c.samples;
    EXPECT_EQ(kp.front().pointTime, 0.0f);
    EXPECT_EQ(kp.back().pointTime, 1.0f);
    // Exact equality matters: lookups at the full length must still find the last key point.
    EXPECT_EQ(kp.back().pointDistance, way->wayCurves[0]->curveLength);
    EXPECT_EQ(log.Contains("past the sample cap"), c.capped) << c.samples;
  }
  auto four = MakeWay({MakeNode({0, 0, 0}, {1, 2, 0}, 4), MakeNode({3, 0, 0}, {4, -1, 0})});
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(four->wayCurves[0]->curveKeyPoints[i].pointTime, 0.25f * i) << i;
  // the thirteenth step of 1/12 lands just below 1
  auto twelve = MakeWay({MakeNode({0, 0, 0}, {1, 2, 0}, 12), MakeNode({3, 0, 0}, {4, -1, 0})});
  EXPECT_LT(twelve->wayCurves[0]->curveKeyPoints[12].pointTime, 1.0f);
}

TEST_F(WayCurves, StraightAndQuarterCircleLengthsWithUnitTangents) {
  // straight segments: the exact chord, ends' tangents from the curve's handles
  auto straight = MakeWay({MakeNode({0, 0, 0}, {1, 0, 0}), MakeNode({3, 4, 0}, {4, 4, 0})});
  // With no samples the curve is its two end points, so the length is the 3-4-5 chord whatever the
  // handles are.
  EXPECT_EQ(straight->wayLength, 5.0f);

  // 0.5523 is the usual handle length, as a share of the radius, for drawing a quarter circle with
  // one cubic.
  const double r = 10, k = 0.5523;
  // a quarter circle from (r, 0, 0) to (0, 0, r); the end node's handle mirrors to (k r, 0, r)
  auto arc = MakeWay({MakeNode({10, 0, 0}, {10, 0, static_cast<float>(k * r)}, 64),
                      MakeNode({0, 0, 10}, {static_cast<float>(-k * r), 0, 10})});
  const double quarter = std::numbers::pi * r / 2;
  // The length is a sum of chords, which falls slightly short of the curve; 64 samples keep the
  // error well inside a thousandth.
  EXPECT_NEAR(arc->wayLength, quarter, quarter * 1e-3);
  for (const XWayCurveMetaPoint& p : arc->wayCurves[0]->curveKeyPoints) {
    // Tangents are checked against the derivative worked out independently at the same time. At t
    // = 0 it is (0, 3 x 5.523), which normalises to (0, 1) in x and z.
    const double t = p.pointTime, u = 1 - t;
    // the cubic's derivative, in double
    const double px[4] = {10, 10, k * r, 0}, pz[4] = {0, k * r, 10, 10};
    auto deriv = [&](const double* c) {
      return 3 * u * u * (c[1] - c[0]) + 6 * u * t * (c[2] - c[1]) + 3 * t * t * (c[3] - c[2]);
    };
    const double gx = deriv(px), gz = deriv(pz), len = std::hypot(gx, gz);
    EXPECT_NEAR(p.pointTangent.magnitude(), 1.0f, 1e-4f) << t;
    EXPECT_NEAR(p.pointTangent.x, gx / len, 1e-4) << t;
    EXPECT_NEAR(p.pointTangent.z, gz / len, 1e-4) << t;
  }
}

TEST_F(WayCurves, OpenWaysLeaveTheLastCurveEmptyAndRingsCloseIt) {
  // A fresh set of nodes per call, so the open way and the ring share no node objects.
  auto nodes = [] {
    return std::vector{MakeNode({0, 0, 0}, {1, 0, 0}), MakeNode({4, 0, 0}, {5, 0, 0}), MakeNode({4, 0, 3}, {4, 0, 4})};
  };
  auto open = MakeWay(nodes());
  EXPECT_EQ(open->wayCurves[2]->Count(), 0);
  EXPECT_FALSE(open->wayCurves[2]->IsValidCurve());
  EXPECT_EQ(open->wayLength, 7.0f);
  // Two curves of two points: the node where they meet is counted once for each curve.
  EXPECT_EQ(open->wayPointCount, 4);
  auto ring = MakeWay(nodes(), true);
  EXPECT_EQ(ring->wayCurves[2]->curveNode2, ring->wayNodes[0]);
  // The closing curve from (4, 0, 3) back to the origin adds 5 to the open way's 4 + 3.
  EXPECT_EQ(ring->wayLength, 12.0f);
  EXPECT_EQ(ring->wayPointCount, 6);
}

TEST_F(WayCurves, LookupsFindTheFirstKeyPointAtOrPastTheDistance) {
  // distances with repeats: a search that lands on any equal key would answer the wrong index
  XWayCurveMetaBezier c;
  // Indices 1 to 3 share distance 1. Time is the distance over the full length of 5, as on an
  // evenly paced curve.
  for (float d : {0.0f, 1.0f, 1.0f, 1.0f, 2.0f, 5.0f})
    c.curveKeyPoints.emplace_back(&c, Vector3(d, 0, 0), d, d / 5, Vector3(0, 1, 0), Vector2(1, 1), 0,
                                  Vector3(1, 0, 0));
  c.curveLength = 5;
  struct Case {
    float d;
    int32_t index;
    float x;
  };
  // Distance 1 must give index 1, the first of the equal keys. Distance 1.5 gives index 4, the
  // first key past it, with the position interpolated between the keys at 1 and 2.
  for (const Case& k : {Case{0, 0, 0}, Case{0.5f, 1, 0.5f}, Case{1, 1, 1}, Case{1.5f, 4, 1.5f}, Case{3.5f, 5, 3.5f},
                        Case{5, 5, 5}}) {
    int32_t index = -7;
    auto p = c.FindPointAndIndexByDistance(k.d, index);
    ASSERT_TRUE(p) << k.d;
    EXPECT_EQ(index, k.index) << k.d;
    EXPECT_FLOAT_EQ(p->pointPosition.x, k.x) << k.d;
    EXPECT_EQ(p->bezierCurve, &c);
  }
  // NaN compares false with every number, so a range check that merely looks for values below 0 or
  // above the length would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float bad : {-0.1f, 5.01f, nan}) {
    int32_t index = 3;
    EXPECT_FALSE(c.FindPointAndIndexByDistance(bad, index)) << bad;
    EXPECT_EQ(index, -1);
  }
}

TEST_F(WayCurves, WayDistancesEndACurveAtItsBoundaryAndStopAtTheWaysEnd) {
  auto way = MakeWay({MakeNode({0, 0, 0}, {1, 0, 0}), MakeNode({4, 0, 0}, {5, 0, 0}), MakeNode({4, 0, 3}, {4, 0, 4})});
  int32_t node = 0, point = 0;
  // Distance 4 is the end of the first curve and the start of the second; the earlier curve wins,
  // with its last key point.
  auto atBoundary = way->FindPointAndIndexByDistance(4, node, point);
  ASSERT_TRUE(atBoundary);
  EXPECT_EQ(node, 0);
  EXPECT_EQ(point, 1);
  EXPECT_EQ(atBoundary->pointPosition, Vector3(4, 0, 0));
  // The first curve's length of 4 is taken off, which leaves 1.5 along the second curve.
  auto onSecond = way->FindPointAndIndexByDistance(5.5f, node, point);
  ASSERT_TRUE(onSecond);
  EXPECT_EQ(node, 1);
  EXPECT_EQ(onSecond->pointPosition, Vector3(4, 0, 1.5f));
  EXPECT_EQ(onSecond->pointDistance, 1.5f);  // within its curve
  for (float bad : {-1.0f, way->wayLength + 0.01f}) {
    EXPECT_FALSE(way->FindPointAndIndexByDistance(bad, node, point)) << bad;
    EXPECT_EQ(node, -1);
    EXPECT_EQ(point, -1);
  }
}

TEST_F(WayCurves, EvenSpacingAndSamplingByDistance) {
  auto ten = MakeWay({MakeNode({0, 0, 0}, {1, 0, 0}), MakeNode({10, 0, 0}, {11, 0, 0})});
  const XWayCurveMetaBezier& c = *ten->wayCurves[0];
  // The wish is adjusted so that a whole number of steps fills the curve: 10 / 3 makes three steps
  // of 3.3333. A spacing of 2.5 already divides the length and stays as it is.
  const float spacing = c.GetAverageSpacing(3);
  EXPECT_EQ(spacing, 10.0f / 3.0f);
  EXPECT_EQ(c.GetAverageSpacing(2.5f), 2.5f);
  std::vector<XWayCurveMetaPoint> samples;
  // The range asked for runs past the curve, yet sampling ends at 10. The third step lands on the
  // end, so the end-point mode must not add it a second time.
  EXPECT_EQ(c.GetSamplePointsByDistance(samples, spacing, 0, 100, XWayCurveMetaBezier::CurveSamplePointWithEndPoint),
            0.0f);
  ASSERT_EQ(samples.size(), 4u);
  const float want[] = {0, 3.3333333f, 6.6666665f, 10};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(samples[i].pointDistance, want[i]) << i;
    EXPECT_FLOAT_EQ(samples[i].pointPosition.x, want[i]) << i;
  }

  auto shortWay = MakeWay({MakeNode({0, 0, 0}, {1, 0, 0}), MakeNode({0.05f, 0, 0}, {1, 0, 0})});
  const XWayCurveMetaBezier& s = *shortWay->wayCurves[0];
  // A length of 0.05 holds no whole step of 0.1, and dividing by zero steps gives infinity.
  // Callers may pass that on: the samplers below take the start and then leave the range, and mode
  // 1 adds the end.
  EXPECT_TRUE(std::isinf(s.GetAverageSpacing(0.1f)));
  for (int32_t mode : {0, 1, 2}) {
    samples.clear();
    s.GetSamplePointsByDistance(samples, s.GetAverageSpacing(0.1f), 0, 1, mode);
    EXPECT_EQ(samples.size(), mode == 1 ? 2u : 1u) << mode;
  }
}

TEST_F(WayCurves, SamplingStopsWhenTheStepNoLongerMovesTheSumOrPassesTheCap) {
  auto ten = MakeWay({MakeNode({0, 0, 0}, {1, 0, 0}), MakeNode({10, 0, 0}, {11, 0, 0})});
  const XWayCurveMetaBezier& c = *ten->wayCurves[0];
  for (float stall : {0.0f, -1.0f, 1e-9f, std::numeric_limits<float>::quiet_NaN()}) {
    log.Clear();
    std::vector<XWayCurveMetaPoint> samples;
    // The start of 2 matters: floats near 2 lie about 2.4e-7 apart, so adding 1e-9 leaves the sum
    // unchanged, whereas from 0 it would advance. The guard therefore has to compare sums and not
    // just test the step's sign.
    c.GetSamplePointsByDistance(samples, stall, 2, 10, 0);
    EXPECT_EQ(samples.size(), 1u) << stall;
    EXPECT_TRUE(log.Contains("does not advance")) << stall;
  }
  XWayCurveMetaBezier::gMaxDistanceSamples = 50;
  std::vector<XWayCurveMetaPoint> samples;
  // Steps of 0.01 over 10 units would need about a thousand samples.
  c.GetSamplePointsByDistance(samples, 0.01f, 0, 10, 1);
  EXPECT_EQ(samples.size(), 51u);  // the cap, then the end
  EXPECT_TRUE(log.Contains("way sampling is past the sample cap"));
}

TEST_F(WayCurves, RotationsFollowTangentRollAndUpAndAreCached) {
  auto dir = [](const engine::Quaternion& q, Vector3 v) { return q * v; };
  XWayCurveMetaPoint plain(nullptr, {}, 0, 0, {0, 1, 0}, {1, 1}, 0, {1, 0, 0});
  // The rotation takes the forward axis to the tangent and, without roll, keeps up on the point's
  // own up vector.
  EXPECT_EQ(dir(plain.pointRotation(), {0, 0, 1}), Vector3(1, 0, 0));
  EXPECT_EQ(dir(plain.pointRotation(), {0, 1, 0}), Vector3(0, 1, 0));
  XWayCurveMetaPoint rolled(nullptr, {}, 0, 0, {0, 1, 0}, {1, 1}, 90, {0, 0, 1});
  // Rolling by 90 degrees about the +z tangent carries up from +y to -x.
  EXPECT_EQ(dir(rolled.pointRotation(), {0, 1, 0}), Vector3(-1, 0, 0));
  XWayCurveMetaPoint tilted(nullptr, {}, 0, 0, {0, 1, 1}, {1, 1}, 0, {1, 0, 0});
  EXPECT_EQ(dir(tilted.pointRotation(), {0, 1, 0}), Vector3(0, 1, 1).normalized());
  // a stored rotation is answered as it is
  tilted._pointRotation = engine::Quaternion::AngleAxis(30, {0, 1, 0});
  EXPECT_EQ(tilted.pointRotation(), engine::Quaternion::AngleAxis(30, {0, 1, 0}));

  auto mid = XWayCurveMetaPoint::Lerp(plain, rolled, 0.5f);
  // Halfway between (1, 0, 0) and (0, 0, 1) the tangent has length 0.707, so code that needs a
  // direction must normalise it.
  EXPECT_EQ(mid.pointTangent, Vector3(0.5f, 0, 0.5f));  // not renormalised
  EXPECT_EQ(mid.pointRoll, 45.0f);
  // The fraction is clamped to 1, so 3 answers with the second point's roll.
  EXPECT_EQ(XWayCurveMetaPoint::Lerp(plain, rolled, 3).pointRoll, 90.0f);
}

TEST_F(WayCurves, TheComponentAnswersByTagNodeAndCurveIndex) {
  auto* meta = engine::GameObject::Create("ways")->AddComponent<XWayCurveMeta>();
  meta->wayPosOffset = {100, 0, 0};
  auto first = MakeWay({MakeNode({0, 0, 0}, {1, 0, 0}, 4), MakeNode({4, 0, 0}, {5, 0, 0}), MakeNode({4, 0, 3}, {4, 0, 4})},
                       false, "road");
  first->pathPosOffset = {0, 10, 0};
  meta->wayPaths = {first, MakeWay({MakeNode({9, 9, 9}, {9, 9, 9})}, false, "road"),
                    MakeWay({MakeNode({0, 0, 0}, {0, 0, 0})}, false, "")};
  meta->InitWayCurveStart();
  EXPECT_EQ(meta->FindWayIndexByTag("road"), 0);  // the first of two wins
  // A path with an empty tag exists at index 2, yet an empty tag matches nothing.
  EXPECT_EQ(meta->FindWayIndexByTag(""), -1);
  EXPECT_EQ(meta->FindWayIndexByTag(std::nullopt), -1);
  EXPECT_EQ(meta->GetWayPathByTag("road"), first);
  EXPECT_EQ(meta->GetWayPathByIndex(3), nullptr);
  EXPECT_EQ(meta->GetWayPathNodeCount("road"), 3);
  // Four samples give 5 points on the first curve, the second has its 2 ends and the last curve of
  // the open way has none.
  EXPECT_EQ(meta->GetWayPathPointCount("road"), 7);
  EXPECT_EQ(meta->GetWayNodePointCount("road", 0), 5);
  EXPECT_EQ(meta->GetWayNodePointCount("road", 2), 0);
  EXPECT_EQ(meta->GetWayNodePointCount("road", 3), 0);
  EXPECT_EQ(meta->GetWayNodePointCount("none", 0), 0);

  struct Case {
    const char* tag;
    int32_t node, curve;
    bool found;
    Vector3 pos;
  };
  // Both offsets are added, so node 1 at (4, 0, 0) answers (104, 10, 0). Curve index -1 asks for
  // the node itself, and key point 2 of node 0 lies halfway at x = 2. An index past the key
  // points, or one on the empty last curve, falls back to the node; an unknown node or tag fails.
  for (const Case& c : {Case{"road", 1, -1, true, {104, 10, 0}}, Case{"road", 0, 2, true, {102, 10, 0}},
                        Case{"road", 1, 1, true, {104, 10, 3}}, Case{"road", 1, 9, true, {104, 10, 0}},
                        Case{"road", 2, 0, true, {104, 10, 3}}, Case{"road", 3, -1, false, {}},
                        Case{"road", -1, -1, false, {}}, Case{"none", 0, -1, false, {}}}) {
    // Starts at a value no case expects, which proves that a failed lookup overwrites the output
    // too.
    Vector3 pos{7, 7, 7};
    EXPECT_EQ(meta->FindWayNodePosByIndex(c.tag, c.node, c.curve, pos), c.found) << c.node << " " << c.curve;
    EXPECT_EQ(pos, c.pos) << c.node << " " << c.curve;
  }
  meta->Clear();
  EXPECT_EQ(meta->Count(), 0);
  EXPECT_EQ(meta->FindWayIndexByTag("road"), -1);
}

TEST_F(WayCurves, AWayTemplateFromABundleIsCopiedAndSampledOnCreation) {
  using engine::jet::WriteComponent;
  using engine::jet::WriteObject;
  using engine::jet::WriteValue;
  // The component types have to be registered before the bundle is loaded, since it refers to them
  // by name.
  XAIComponentTypes::Register();
  auto v3 = [](float x, float y, float z) { return WriteValue::Floats(engine::jet::ValueType::Vector3, {x, y, z}); };
  auto node = [&](float x, int32_t samples) {
    return WriteValue::Record({{"nodePosition", v3(x, 0, 0)},
                               {"nodeDirection", v3(x + 1, 0, 0)},
                               {"nodeSamplesCount", WriteValue::Int(samples)},
                               {"nodeScale", WriteValue::Floats(engine::jet::ValueType::Vector2, {2, 0.5f})}});
  };
  // The record carries no key points and no length; those are built when the template is
  // instantiated.
  auto curve = WriteValue::Record({{"curveUvOffset", WriteValue::Floats(engine::jet::ValueType::Vector2, {0, 0.25f})}});
  std::vector<WriteObject> o(1);
  o[0].name = "Ways";
  o[0].components = {WriteComponent{"XWayCurveMeta",
                                    true,
                                    {{"wayPosOffset", v3(0, 1, 0)},
                                     {"wayPaths", WriteValue::Array({WriteValue::Record(
                                                      {{"wayTag", WriteValue::String("main")},
                                                       {"pathCloseRing", WriteValue::Bool(false)},
                                                       {"wayNodes", WriteValue::Array({node(0, 4), node(6, 0)})},
                                                       {"wayCurves", WriteValue::Array({curve, curve})}})})}}},
                     WriteComponent{"XWayCurveMaker", true, {}}, WriteComponent{"XWayCurveTest", true, {}}};
  engine::jet::Writer w("ways.jet");
  w.AddTemplate("assets/res/map/ways.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  // The short name finds the asset that was added under its full path and extension.
  auto prefab = bundle->LoadAsset<engine::GameObject>("ways");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* meta = copy->GetComponent<XWayCurveMeta>();
  ASSERT_TRUE(meta && copy->GetComponent<XWayCurveMaker>() && copy->GetComponent<XWayCurveTest>());
  ASSERT_EQ(meta->Count(), 1);
  EXPECT_NE(meta->wayPaths[0], prefab->GetComponent<XWayCurveMeta>()->wayPaths[0]);  // a copy of its own
  EXPECT_EQ(meta->GetWayPathNodeCount("main"), 2);
  EXPECT_EQ(meta->GetWayNodePointCount("main", 0), 5);
  const auto& way = *meta->wayPaths[0];
  EXPECT_NEAR(way.wayLength, 6.0f, 1e-5f);
  EXPECT_EQ(way.wayCurves[0]->curveUvOffset, Vector2(0, 0.25f));
  // Key point 2 is the middle of five, and blending two equal node scales must leave the scale
  // unchanged.
  EXPECT_EQ(way.wayCurves[0]->curveKeyPoints[2].pointScale, Vector2(2, 0.5f));
  // The back pointer has to lead to the copy's own path; one copied over from the template would
  // tie the copy to the prefab's data.
  EXPECT_EQ(way.wayCurves[0]->metaPath, &way);
  Vector3 pos;
  EXPECT_TRUE(meta->FindWayNodePosByIndex("main", 1, -1, pos));
  // Node 1 at x = 6 plus the component's offset of (0, 1, 0); the record sets no path offset.
  EXPECT_EQ(pos, Vector3(6, 1, 0));
}

}  // namespace
