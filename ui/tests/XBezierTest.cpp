// Bezier curves: points against de Casteljau in double, the cubic's derivative against central
// differences, end-exclusive sampling with its cache, timed stepping to the marker, the shared
// sampler's fresh arrays, a replaced marker, and counts that must sample nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "ui/XBezier.h"

namespace {

using engine::Vector3;

struct D3 {
  double x, y, z;
};
D3 Of(Vector3 v) { return {v.x, v.y, v.z}; }

// Repeated linear interpolation of the control polygon, in double.
D3 DeCasteljau(std::vector<D3> pts, double t) {
  for (size_t n = pts.size(); n > 1; --n)
    for (size_t i = 0; i + 1 < n; ++i)
      pts[i] = {pts[i].x + (pts[i + 1].x - pts[i].x) * t, pts[i].y + (pts[i + 1].y - pts[i].y) * t,
                pts[i].z + (pts[i + 1].z - pts[i].z) * t};
  return pts[0];
}

void ExpectNear(Vector3 got, D3 want, double tol, const char* what, double t) {
  EXPECT_NEAR(got.x, want.x, tol) << what << " t=" << t;
  EXPECT_NEAR(got.y, want.y, tol) << what << " t=" << t;
  EXPECT_NEAR(got.z, want.z, tol) << what << " t=" << t;
}

struct Bezier : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  Vector3 savedMarker = XBezier::null_v;
  int32_t savedCap = XBezier::gMaxSampleCount;
  ~Bezier() override {
    XBezier::null_v = savedMarker;
    XBezier::gMaxSampleCount = savedCap;
  }
};

const Vector3 A{0.5f, -1, 2}, B{4, 3, -2}, C1{1, 5, 0.25f}, C2{-3, 2, 6};

TEST_F(Bezier, PointsMatchDeCasteljauInDoubleForEveryKindAndBeyondTheEnds) {
  XBezier linear(A, B, 8), quad(A, B, C1, 8), cubic(A, B, C1, C2, 8), straight(A, B, XBezier::null_v, C2, 8);
  for (double t : {-0.5, 0.0, 0.1, 0.25, 0.5, 0.7, 0.9, 1.0, 1.25}) {
    const float f = static_cast<float>(t);
    ExpectNear(linear.NextPos(f), DeCasteljau({Of(A), Of(B)}, t), 1e-5, "linear", t);
    ExpectNear(quad.NextPos(f), DeCasteljau({Of(A), Of(C1), Of(B)}, t), 1e-5, "quadratic", t);
    ExpectNear(cubic.NextPos(f), DeCasteljau({Of(A), Of(C1), Of(C2), Of(B)}, t), 1e-5, "cubic", t);
    // a second control point without a first still draws the chord
    ExpectNear(straight.NextPos(f), DeCasteljau({Of(A), Of(B)}, t), 1e-5, "p2 only", t);
    ExpectNear(XBezier::GetPoint(A, C1, C2, B, f), DeCasteljau({Of(A), Of(C1), Of(C2), Of(B)}, t), 1e-5, "static",
               t);
  }
}

TEST_F(Bezier, CubicDerivativeMatchesCentralDifferencesAndTheHandlesAtTheEnds) {
  const double h = 1e-4;
  for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    const D3 lo = DeCasteljau({Of(A), Of(C1), Of(C2), Of(B)}, t - h);
    const D3 hi = DeCasteljau({Of(A), Of(C1), Of(C2), Of(B)}, t + h);
    ExpectNear(XBezier::GetFirstDerivative(A, C1, C2, B, static_cast<float>(t)),
               {(hi.x - lo.x) / (2 * h), (hi.y - lo.y) / (2 * h), (hi.z - lo.z) / (2 * h)}, 1e-4, "derivative", t);
  }
  EXPECT_EQ(XBezier::GetFirstDerivative(A, C1, C2, B, 0), (C1 - A) * 3.0f);
  EXPECT_EQ(XBezier::GetFirstDerivative(A, C1, C2, B, 1), (B - C2) * 3.0f);
}

TEST_F(Bezier, SamplesExcludeTheEndAndAreCachedOnce) {
  XBezier b({0, 0, 0}, {4, 0, 0}, 4);
  const auto& first = b.GetVerTexArr();
  ASSERT_EQ(first.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i], Vector3(static_cast<float>(i), 0, 0)) << i;
  // later changes are not seen: the same array comes back
  b.SetCurve(std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 1, 1, 1)));
  b.end = {8, 0, 0};
  const auto& again = b.GetVerTexArr();
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again[1], Vector3(1, 0, 0));
}

TEST_F(Bezier, EasingRemapsTheParameterAndShortArraysGiveTheLinearCurve) {
  XBezier b({0, 0, 0}, {10, 0, 0}, 4);
  b.SetCurve(std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0.5f, 1, 0.5f)));
  EXPECT_EQ(b.NextPos(0.9f), Vector3(5, 0, 0));
  const std::vector<float> shortData{0, 0, 0, 0};
  b.SetCurve(&shortData);
  EXPECT_NEAR(b.NextPos(0.3f).x, 3.0f, 1e-5f);
  b.SetCurve(std::shared_ptr<engine::AnimationCurve>{});
  EXPECT_EQ(b.NextPos(0.3f), Vector3(3, 0, 0));
}

TEST_F(Bezier, TimedSteppingAdvancesFirstAndEndsOnTheMarker) {
  XBezier b({0, 0, 0}, {2, 0, 0}, 2);  // a run of two seconds
  std::vector<float> xs;
  for (int frame = 0; frame < 6; ++frame) {
    world.Step(0.4);
    Vector3 p = b.NextPos();
    if (p == XBezier::null_v) break;
    xs.push_back(p.x);
  }
  // 0.4 s per frame: parameters 0.2 .. 1.0, then the marker; parameter 0 is never answered
  ASSERT_EQ(xs.size(), 5u);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 0.4f * static_cast<float>(i + 1), 1e-5f) << i;
  EXPECT_EQ(b.NextPos(), XBezier::null_v);
  const float passed = b.passTime;
  EXPECT_EQ(b.NextPos(), XBezier::null_v);
  EXPECT_EQ(b.passTime, passed);

  // an overshooting last frame is evaluated unclamped
  XBezier over({0, 0, 0}, {2, 0, 0}, 2);
  world.Step(1.5);
  over.NextPos();
  world.Step(0.58);
  EXPECT_NEAR(over.NextPos().x, 2.08f, 1e-4f);

  XBezier none({0, 0, 0}, {2, 0, 0}, 0);
  EXPECT_EQ(none.NextPos(), XBezier::null_v);
  EXPECT_EQ(none.passTime, 0.0f);
}

TEST_F(Bezier, EvalAllAnswersFreshArrays) {
  const Vector3 a{0, 0, 0}, b{5, 0, 0};
  auto five = XBezier::EvalAll(a, b, 5);
  ASSERT_EQ(five.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(five[i].x, static_cast<float>(i), 1e-5f) << i;
  auto cubic = XBezier::EvalAll(a, b, {0, 3, 0}, {5, 3, 0}, 3);
  EXPECT_EQ(five.size(), 5u);  // the earlier array is untouched
  EXPECT_NEAR(five[4].x, 4.0f, 1e-5f);
  ASSERT_EQ(cubic.size(), 3u);
  EXPECT_GT(cubic[1].y, 0.0f);
  // the shared instance was reset: a linear call after a cubic one is straight again
  auto straight = XBezier::EvalAll(a, b, 2);
  EXPECT_EQ(straight[1], Vector3(2.5f, 0, 0));
  EXPECT_TRUE(XBezier::EvalAll(a, b, 0).empty());
}

TEST_F(Bezier, TheMarkerIsMatchedWithinTheVectorEqualityAndCanBeReplaced) {
  const Vector3 nearOld{-99999.0f, -99999.0f, -99999.0f + 1e-6f};
  XBezier before({0, 0, 0}, {4, 0, 0}, nearOld, 4);
  EXPECT_EQ(before.NextPos(0.5f), Vector3(2, 0, 0));  // absent: still the chord

  XBezier::null_v = {7, 7, 7};
  XBezier made({0, 0, 0}, {4, 0, 0}, {-99999.0f, -99999.0f, -99999.0f}, 4);
  EXPECT_EQ(made.p2, Vector3(7, 7, 7));
  // the old marker is a real control point now, for new and old instances alike
  ExpectNear(made.NextPos(0.5f), DeCasteljau({{0, 0, 0}, {-99999, -99999, -99999}, {4, 0, 0}}, 0.5), 1e-2, "quad",
             0.5);
  EXPECT_NE(before.NextPos(0.5f), Vector3(2, 0, 0));
}

TEST_F(Bezier, CountsThatCannotBeSampledGiveNothing) {
  XBezier::gMaxSampleCount = 1000;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float count;
    size_t size;
    bool error;
  };
  for (const Case& c : {Case{nan, 0, false}, Case{-3, 0, false}, Case{0.99f, 0, false}, Case{3.9f, 3, false},
                        Case{1000.5f, 1000, false}, Case{1001, 0, true}, Case{3e9f, 0, true},
                        Case{std::numeric_limits<float>::infinity(), 0, true}}) {
    log.Clear();
    XBezier b({0, 0, 0}, {1, 0, 0}, c.count);
    EXPECT_EQ(b.GetVerTexArr().size(), c.size) << c.count;
    EXPECT_EQ(log.Contains("past the sample cap"), c.error) << c.count;
  }
}

}  // namespace
