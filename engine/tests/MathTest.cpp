/*
 * Checks the engine's math types against results worked out by hand, with inputs built inside each
 * test and no state shared between them. Turns are checked by where they send a direction as well
 * as by their angles. Inputs without a proper answer, such as a singular matrix, an empty range or
 * a NaN colour, must give a fixed fallback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Mathf.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"

namespace {

using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

TEST(Math, EulerAnglesRoundTrip) {
  for (Vector3 e : {Vector3(0, 0, 0), Vector3(30, 45, 60), Vector3(350, 10, 200), Vector3(0, 270, 0),
                    Vector3(89, 0, 0), Vector3(280, 120, 5)}) {
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.eulerAngles();
    // Different angle triples can describe one rotation, so the rebuilt rotation is compared, not
    // the angles.
    EXPECT_TRUE(Quaternion::Euler(back) == q) << e << " came back as " << back;
  }
  // With x at 90, y and z turn about the same line and only their combination is determined, yet
  // this turn must read back exactly.
  EXPECT_EQ(Quaternion::Euler(90, 0, 0).eulerAngles(), Vector3(90, 0, 0));  // gimbal lock keeps the turn
}

TEST(Math, RotationsTurnVectorsTheEngineWay) {
  // Left-handed: +90 about y takes forward to right; +90 about x takes forward to down.
  EXPECT_EQ(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  EXPECT_EQ(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::right()) * Vector3::forward(), Vector3::right());
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::up(), Vector3::back()) * Vector3::up(), Vector3::back());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 0, 30)), 30.0f, 1e-3f);
  Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_TRUE(half == Quaternion::Euler(0, 45, 0));
}

TEST(Math, RotateTowardsTurnsByABoundedAngleAndLength) {
  const float quarter = Mathf::PI / 2;
  struct Case {
    Vector3 current, target;
    float radians, length;
    Vector3 expected;
  };
  for (const Case& c : {
           // The vectors are 90 degrees apart with lengths 1 and 3. A 45 degree, 0.5 long step
           // gives length 1.5 halfway between x and z.
           Case{{1, 0, 0}, {0, 0, 3}, quarter / 2, 0.5f, Vector3(0.7071068f * 1.5f, 0, 0.7071068f * 1.5f)},
           Case{{1, 0, 0}, {0, 0, 3}, 10, 10, {0, 0, 3}},       // within both bounds: the target
           Case{{2, 0, 0}, {0, 0, 2}, 0, 0, {2, 0, 0}},         // no step allowed
           Case{{0, 0, 0}, {0, 4, 0}, 1, 1, {0, 1, 0}},         // from zero: straight toward it
           Case{{0, 0, 2}, {0, 0, 0}, 1, 0.5f, {0, 0, 1.5f}},   // toward zero: the length only
           Case{{0, 0, 1}, {0, 0, -1}, quarter, 0, {-1, 0, 0}},  // opposite: about the world up
           Case{{0, 1, 0}, {0, -1, 0}, quarter, 0, {0, 0, -1}},  // opposite and vertical
       }) {
    const Vector3 got = Vector3::RotateTowards(c.current, c.target, c.radians, c.length);
    // Zero vectors have no direction and opposite ones no single turning axis, so careless
    // normalising would show up here as NaN.
    EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z));
    EXPECT_LT((got - c.expected).magnitude(), 1e-4f) << c.current << " -> " << c.target << " gave " << got;
  }
}

TEST(Math, MatrixInverseUndoesTRS) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
  Vector3 p(5, -6, 7);
  EXPECT_EQ(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
  EXPECT_TRUE((m * m.inverse()).isIdentity());
  // Rotation and translation leave volume alone, so the determinant is the product of the scales:
  // 2 * 3 * 4.
  EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
  // Scaling y by 0 flattens space, which no matrix can undo; the zero matrix is the answer.
  Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(singular.inverse(), Matrix4x4::zero());
}

TEST(Math, FloatHelpers) {
  EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);  // halves to even
  EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
  EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);
  // Wraps upward for negatives: -1 + 3 = 2, where fmod would give -1.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
  EXPECT_EQ(Mathf::NextPowerOfTwo(100), 128);
  // 128 is 28 away, 64 is 36 away.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
  EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
}

TEST(Math, RectsBoundsAndPlanes) {
  engine::Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({10, 2}));  // max edge excluded
  EXPECT_TRUE(r.Overlaps({9, 4, 5, 5}));
  EXPECT_FALSE(r.Overlaps({10, 0, 5, 5}));

  engine::Bounds b({0, 0, 0}, {2, 2, 2});
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  // The nearest point of the box is (3, 0, 0), 2 away, hence 4 squared.
  EXPECT_FLOAT_EQ(b.SqrDistance({5, 0, 0}), 4.0f);

  engine::Plane ground(Vector3::up(), Vector3::zero());
  float enter = 0;
  // The direction has length 2, but enter is a distance along the ray: 10, not 5 steps.
  EXPECT_TRUE(ground.Raycast(engine::Ray({0, 10, 0}, {0, -2, 0}), enter));
  EXPECT_FLOAT_EQ(enter, 10.0f);
  EXPECT_FALSE(ground.Raycast(engine::Ray({0, 10, 0}, {1, 0, 0}), enter));

  engine::Color32 c(engine::Color(1, 0.5f, 0, 1));
  EXPECT_EQ(c, engine::Color32(255, 128, 0, 255));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN of either sign becomes 0, while 2 and -1 clamp to the ends of the byte range.
  EXPECT_EQ(engine::Color32(engine::Color(nan, -nan, 2, -1)), engine::Color32(0, 0, 255, 0));
}

}  // namespace
