// Curves as the scripts see them: exactly the listed names, overloads chosen by their arguments,
// fresh sample arrays and a marker the scripts may replace.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ai/XWayCurveMeta.h"
#include "ai/XWayMeshExtrusion.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "ui/XBezier.h"

namespace {

using wrapstest::Words;

// Checks the curve, way and road-mesh bindings by letting Lua build, query and sample them and
// comparing the text it leaves in globals. The ways are assembled in C++ from nodes and curves,
// initialised, and only then handed to the script as components. Scripts can replace XBezier's
// static marker, so the fixture copies it on construction and writes it back on destruction, which
// keeps one test's change away from the next.
struct CurveWraps : wrapstest::ScriptWrapsFixture {
  CurveWraps() : ScriptWrapsFixture("curvewraps") {}
  ~CurveWraps() override { XBezier::null_v = savedMarker; }
  engine::Vector3 savedMarker = XBezier::null_v;
};

TEST_F(CurveWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Expected names with their access codes: f for functions, rw and r for instance fields, srw and
  // sr for static ones. The maps must match exactly, so an unlisted name fails as well.
  std::map<std::string, std::string> bezier;
  for (const std::string& f : Words("New SetCurve NextPos GetVerTexArr GetPoint GetFirstDerivative EvalAll"))
    bezier[f] = "f";
  bezier["null_v"] = "srw";
  EXPECT_EQ(Offered("XBezier"), bezier);

  std::map<std::string, std::string> ways;
  for (const std::string& f :
       Words("Clear GetWayPathByIndex GetWayPathByTag GetWayPathNodeCount GetWayPathPointCount "
             "GetWayNodePointCount FindWayNodePosByIndex InitWayCurveStart FindWayIndexByTag GetWayNodePosition"))
    ways[f] = "f";
  ways["wayPosOffset"] = "rw";
  ways["wayPaths"] = "rw";
  // Count is a property the script reads without a call, and it cannot be assigned.
  ways["Count"] = "r";
  EXPECT_EQ(Offered("XWayCurveMeta"), ways);

  std::map<std::string, std::string> road;
  for (const std::string& f : Words("GetExtrusSegsArgsAt IsValidExtrusion InitWayExtrusion OnUpdateTimer "
                                    "RebuildExtrusion FindExtrusSegArgs GetWayPathMeta"))
    road[f] = "f";
  for (const std::string& v : Words("wayMeta wayTag extrusCombine extrusSpacing extrusMat extrusUvScaleOffset "
                                    "extrusUvOffsetSetTime extrusSegsArgs extrusShape2D extrusRebuildExtrusion"))
    road[v] = "rw";
  for (const std::string& c : Words("trashRootName extrusRootName extrusSegmentName")) road[c] = "sr";
  EXPECT_EQ(Offered("XWayMeshExtrusion"), road);
  EXPECT_EQ(Offered("XWayMeshExtrusSegArgs"), (std::map<std::string, std::string>{{"New", "f"}, {"segColor", "rw"}}));
}

TEST_F(CurveWraps, ScriptsSetUpARoadAndItsSegmentColours) {
  auto* meta = engine::GameObject::Create("ways")->AddComponent<XWayCurveMeta>();
  auto path = std::make_shared<XWayCurveMetaPath>();
  path->wayTag = "road";
  // Two nodes at x = 0 and x = 2, each with a curve pushed in the same pass, so the node and curve
  // lists stay equally long.
  for (float x : {0.0f, 2.0f}) {
    auto node = std::make_shared<XWayCurveMetaNode>();
    node->nodePosition = {x, 0, 0};
    path->wayNodes.push_back(node);
    path->wayCurves.push_back(std::make_shared<XWayCurveMetaBezier>());
  }
  meta->wayPaths.push_back(path);
  // Runs after the path has been added; a path pushed later would not be part of this
  // initialisation.
  meta->InitWayCurveStart();
  auto* a = engine::GameObject::Create("a")->AddComponent<XWayMeshExtrusion>();
  auto* b = engine::GameObject::Create("b")->AddComponent<XWayMeshExtrusion>();
  // Gives b's shape three vertices so that a can take over a filled shape from it in the script.
  b->extrusShape2D->shapeVerts.resize(3);
  script::Push(L, static_cast<engine::Component*>(meta));
  lua_setglobal(L, "meta");
  script::Push(L, static_cast<engine::Component*>(a));
  lua_setglobal(L, "a");
  script::Push(L, static_cast<engine::Component*>(b));
  lua_setglobal(L, "b");
  // The state is recorded twice. At first a has no way meta, so it is invalid and its path is nil;
  // after the meta, tag, segment arguments and shape are set, it is valid and finds its path.
  // RebuildExtrusion comes last because it works from all of these settings.
  state.DoString(R"(
    local E = Tovrin.XWayMeshExtrusion
    names = E.trashRootName .. " " .. E.extrusRootName .. " " .. E.extrusSegmentName
    before = tostring(a:IsValidExtrusion()) .. " " .. tostring(a:GetWayPathMeta())
    a.wayMeta = meta
    a.wayTag = "road"
    a.extrusSpacing = 1
    a.extrusCombine = false
    local red = Tovrin.XWayMeshExtrusSegArgs.New()
    red.segColor = Engine.Color.New(1, 0, 0, 1)
    a.extrusSegsArgs = { red }
    a.extrusShape2D = b.extrusShape2D
    after = tostring(a:IsValidExtrusion()) .. " " .. tostring(a:GetWayPathMeta() ~= nil) .. " " ..
            a:FindExtrusSegArgs(0).segColor.g .. " " .. tostring(a:GetExtrusSegsArgsAt(1)) .. " " ..
            tostring(a == a) .. " " .. tostring(a == b)
    a:RebuildExtrusion()
  )");
  EXPECT_EQ(Global("names"), "TrashRoot ExtrusRoot ExtrusSegment");
  EXPECT_EQ(Global("before"), "false nil");
  // In order: valid, path found, green 0 of the red entry at index 0, nil at index 1 because the
  // list has one entry, then a equal to itself and not to b.
  EXPECT_EQ(Global("after"), "true true 0 nil true false");
  EXPECT_EQ(a->extrusShape2D, b->extrusShape2D);  // the scripts pass the record itself
  EXPECT_EQ(a->extrusSpacing, 1.0f);
  // The two-node road gives one segment. The count is asserted because the next line indexes it.
  ASSERT_EQ(a->extrusSegments.size(), 1u);
  // The segment's name is the extrusSegmentName constant, a dash and the index from zero.
  EXPECT_EQ(a->extrusSegments[0]->gameObject()->name(), "ExtrusSegment-0");
}

TEST_F(CurveWraps, ScriptsQueryWaysAndHoldThemOpaque) {
  auto* meta = engine::GameObject::Create("ways")->AddComponent<XWayCurveMeta>();
  for (const char* tag : {"a", "b"}) {
    auto path = std::make_shared<XWayCurveMetaPath>();
    path->wayTag = tag;
    for (float x : {0.0f, 4.0f}) {
      auto node = std::make_shared<XWayCurveMetaNode>();
      node->nodePosition = {x, 0, 0};
      // Puts the direction point one unit further along x than its node.
      node->nodeDirection = {x + 1, 0, 0};
      path->wayNodes.push_back(node);
      path->wayCurves.push_back(std::make_shared<XWayCurveMetaBezier>());
    }
    meta->wayPaths.push_back(path);
  }
  meta->wayPosOffset = {0, 1, 0};
  meta->InitWayCurveStart();
  script::Push(L, static_cast<engine::Component*>(meta));
  lua_setglobal(L, "meta");
  // Ways and nodes are indexed from zero, but meta.wayPaths arrives as a Lua table that starts at
  // 1. The script swaps its two entries, assigns a new table and calls InitWayCurveStart again
  // before asking for indices. Reading a field of a way is wrapped in pcall because it is expected
  // to raise an error.
  state.DoString(R"(
    local ok, pos = meta:FindWayNodePosByIndex("b", 1, -1, Engine.Vector3.New(0, 0, 0))
    found = tostring(ok) .. " " .. pos.x .. " " .. pos.y
    local no, zero = meta:FindWayNodePosByIndex("b", 2, -1, Engine.Vector3.New(5, 5, 5))
    missing = tostring(no) .. " " .. zero.x
    counts = meta.Count .. " " .. meta:FindWayIndexByTag("b") .. " " .. meta:GetWayPathNodeCount("a") .. " " ..
             meta:GetWayPathPointCount("a") .. " " .. meta:GetWayNodePointCount("a", 0)
    local way = meta:GetWayPathByTag("b")
    opaque = tostring(way) .. " " .. tostring(pcall(function() return way.wayTag end))
    local list = meta.wayPaths
    meta.wayPaths = { list[2], list[1] }
    meta:InitWayCurveStart()
    swapped = meta:FindWayIndexByTag("b") .. " " .. tostring(meta:GetWayPathByIndex(0) == nil)
    none = tostring(meta:GetWayPathByIndex(5))
    offset = meta:GetWayNodePosition(Engine.Vector3.New(1, 0, 0), Engine.Vector3.New(0, 0, 2)).z
    meta:Clear()
    cleared = meta.Count
  )");
  // Node 1 of way b is at x = 4, and wayPosOffset lifts y from 0 to 1.
  EXPECT_EQ(Global("found"), "true 4 1");
  // Way b has only nodes 0 and 1, so index 2 fails and gives a zero position, not the (5, 5, 5)
  // that was passed in.
  EXPECT_EQ(Global("missing"), "false 0");
  EXPECT_EQ(Global("counts"), "2 1 2 2 2");
  // A way prints its type name, but its wayTag cannot be read, so scripts can only hold it and
  // pass it on.
  EXPECT_EQ(Global("opaque"), "XWayCurveMetaPath false");
  EXPECT_EQ(Global("swapped"), "0 false");
  EXPECT_EQ(Global("none"), "nil");
  EXPECT_EQ(Global("offset"), "2");
  EXPECT_EQ(Global("cleared"), "0");
}

TEST_F(CurveWraps, ScriptsSampleStepAndReplaceTheMarker) {
  // Constructors and static functions order their points differently: the quadratic constructor
  // takes start, end and then control, while GetPoint takes the points in curve order. The easing
  // curve is set and then cleared on the same object, so the two NextPos results show its effect
  // and its removal.
  state.DoString(R"(
    local V = Engine.Vector3
    local B = Tovrin.XBezier
    local b = B.New(V.New(0, 0, 0), V.New(4, 0, 0), 4)
    local s = b:GetVerTexArr()
    samples = #s .. " " .. s[2].x .. " " .. s[4].x
    quad = B.New(V.New(0, 0, 0), V.New(2, 0, 0), V.New(1, 2, 0), 2):NextPos(0.5).y
    cubic = B.GetPoint(V.New(0, 0, 0), V.New(0, 3, 0), V.New(3, 3, 0), V.New(3, 0, 0), 0.5).y
    line = B.GetPoint(V.New(0, 0, 0), V.New(2, 0, 0), 0.25).x
    slope = B.GetFirstDerivative(V.New(0, 0, 0), V.New(1, 0, 0), V.New(2, 0, 0), V.New(3, 0, 0), 0.3).x
    local first = B.EvalAll(V.New(0, 0, 0), V.New(5, 0, 0), 5)
    local second = B.EvalAll(V.New(0, 0, 0), V.New(1, 0, 0), V.New(0, 1, 0), 2)
    fresh = #first .. " " .. first[5].x .. " " .. #second
    b:SetCurve({0, 0.5, 0, 0, 0, 1, 0.5, 0, 0, 0})  -- a flat curve from its key data
    flat = b:NextPos(0.9).x
    b:SetCurve(nil)
    plain = b:NextPos(0.75).x
    B.null_v = V.New(1, 1, 1)
    marker = B.null_v.x
    timed = B.New(V.New(0, 0, 0), V.New(1, 0, 0), 0):NextPos().x
  )");
  // Four samples from 0 to 4 fall at 0, 1, 2 and 3, so the end point itself is not among them.
  EXPECT_EQ(Global("samples"), "4 1 3");
  // With control height 2 at t = 0.5: 2 * 0.5 * 0.5 * 2 = 1.
  EXPECT_EQ(Global("quad"), "1");
  // Both inner points have height 3, and each weighs 3 * 0.5 * 0.5 * 0.5 = 0.375 at the middle: 2
  // * 0.375 * 3 = 2.25.
  EXPECT_EQ(Global("cubic"), "2.25");
  EXPECT_EQ(Global("line"), "0.5");
  // For evenly spaced points the derivative is 3 times the spacing of 1, whatever t is.
  EXPECT_EQ(Global("slope"), "3");
  // The first array still has five entries, the last at 4, after a second call returned two; the
  // calls do not share a buffer.
  EXPECT_EQ(Global("fresh"), "5 4 2");
  // The curve is flat at 0.5, so progress 0.9 still lands halfway along the line from 0 to 4.
  EXPECT_EQ(Global("flat"), "2");
  // Without a curve, progress counts as it is: 0.75 * 4 = 3.
  EXPECT_EQ(Global("plain"), "3");
  EXPECT_EQ(Global("marker"), "1");
  EXPECT_EQ(XBezier::null_v, engine::Vector3(1, 1, 1));
  EXPECT_EQ(Global("timed"), "1");  // pointCount 0: the (replaced) marker at once
}

}  // namespace
