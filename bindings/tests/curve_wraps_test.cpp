// Curves as the scripts see them: exactly the listed names, overloads chosen by their arguments,
// fresh sample arrays and a marker the scripts may replace.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "ui/XBezier.h"

namespace {

using wrapstest::Words;

struct CurveWraps : wrapstest::ScriptWrapsFixture {
  CurveWraps() : ScriptWrapsFixture("curvewraps") {}
  ~CurveWraps() override { XBezier::null_v = savedMarker; }
  engine::Vector3 savedMarker = XBezier::null_v;
};

TEST_F(CurveWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  std::map<std::string, std::string> bezier;
  for (const std::string& f : Words("New SetCurve NextPos GetVerTexArr GetPoint GetFirstDerivative EvalAll"))
    bezier[f] = "f";
  bezier["null_v"] = "srw";
  EXPECT_EQ(Offered("XBezier"), bezier);
}

TEST_F(CurveWraps, ScriptsSampleStepAndReplaceTheMarker) {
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
  EXPECT_EQ(Global("samples"), "4 1 3");
  EXPECT_EQ(Global("quad"), "1");
  EXPECT_EQ(Global("cubic"), "2.25");
  EXPECT_EQ(Global("line"), "0.5");
  EXPECT_EQ(Global("slope"), "3");
  EXPECT_EQ(Global("fresh"), "5 4 2");
  EXPECT_EQ(Global("flat"), "2");
  EXPECT_EQ(Global("plain"), "3");
  EXPECT_EQ(Global("marker"), "1");
  EXPECT_EQ(XBezier::null_v, engine::Vector3(1, 1, 1));
  EXPECT_EQ(Global("timed"), "1");  // pointCount 0: the (replaced) marker at once
}

}  // namespace
