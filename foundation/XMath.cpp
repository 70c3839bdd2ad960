/*
 * Does the arithmetic behind rounding, plane crossings, box bounds and corners, and chained sums
 * on a 64-bit integer. The functions keep no state of their own; random draws use the engine's
 * shared generator. Double45dot is the one rounding core: the float and vector forms go through
 * it, and Calc applies it to its running value and operands.
 */
#include "foundation/XMath.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "foundation/XLog.h"

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

double XMath::Double45dot(double f, int dotCnt) {
  if (dotCnt < 0 || dotCnt > 15) throw std::out_of_range("dotCnt must lie in 0 to 15");
  // The negated test lets NaN and infinity out too. From 1e16 up a double has no fractional digits
  // left to round.
  if (!(std::fabs(f) < 1e16)) return f;  // also passes NaN through
  const double power = kPow10[dotCnt];
  double whole = 0;
  // modf gives both parts the sign of f, so the step below goes away from zero: 1.25 to one
  // decimal is 12.5, then 13, giving 1.3, and -1.25 gives -1.3.
  const double frac = std::modf(f * power, &whole);
  if (std::fabs(frac) >= 0.5) whole += (f < 0 ? -1.0 : 1.0);
  return whole / power;
}

float XMath::Float45dot(float f, int dotCnt) { return static_cast<float>(Double45dot(f, dotCnt)); }

engine::Vector3 XMath::Float45dot(engine::Vector3 v, int dotCnt) {
  return {Float45dot(v.x, dotCnt), Float45dot(v.y, dotCnt), Float45dot(v.z, dotCnt)};
}

engine::Vector3 XMath::Abs(engine::Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

engine::Vector3 XMath::Quantize(engine::Vector3 v, engine::Vector3 q) {
  // floor goes towards minus infinity: with a step of 4, 7 becomes 4 and -1 becomes -4. No
  // component of q may be zero.
  return {q.x * std::floor(v.x / q.x), q.y * std::floor(v.y / q.y), q.z * std::floor(v.z / q.z)};
}

engine::Vector3 XMath::Quantize(engine::Vector3 v, float quant) { return Quantize(v, {quant, quant, quant}); }

engine::Bounds XMath::GetWorldBounds(const engine::Matrix4x4& mat, const engine::Bounds& bounds) {
  const engine::Vector3 c = mat.MultiplyPoint(bounds.center);
  const engine::Vector3 r = mat.MultiplyVector(engine::Vector3::right());
  const engine::Vector3 u = mat.MultiplyVector(engine::Vector3::up());
  const engine::Vector3 f = mat.MultiplyVector(engine::Vector3::forward());
  const engine::Vector3 s = bounds.size();
  // Absolute values add up the reach of the three transformed edges on each world axis. A box of
  // size (2, 4, 6) turned 90 degrees about y comes out as (6, 4, 2).
  const engine::Vector3 size(std::fabs(r.x) * s.x + std::fabs(u.x) * s.y + std::fabs(f.x) * s.z,
                             std::fabs(r.y) * s.x + std::fabs(u.y) * s.y + std::fabs(f.y) * s.z,
                             std::fabs(r.z) * s.x + std::fabs(u.z) * s.y + std::fabs(f.z) * s.z);
  return engine::Bounds(c, size);
}

float XMath::CalcTriAngleLine(float hypotenuseLen, float angle) {
  return std::sin(Angle2Radian(angle)) * hypotenuseLen;
}

engine::Vector3 XMath::CalcPlanePosToCamPos(const engine::Transform& planeTrans, const engine::Transform& camTrans) {
  const engine::Vector3 target = planeTrans.position();
  const float h = camTrans.position().y;
  const engine::Vector3 f = camTrans.forward().normalized();
  // Looking down makes k negative, which steps back from the target against the view: height 6 and
  // f = (0, -0.6, 0.8) give k = -10 and z = target.z - 8. A level view has no finite answer.
  const float k = h / f.y;
  return {target.x + k * f.x, h, target.z + k * f.z};
}

engine::Vector3 XMath::CalcLineToPlaneYCrossPoint(engine::Vector3 origin, engine::Vector3 direction, float planeY) {
  const engine::Vector3 d = direction.normalized();
  // k is signed, so a plane behind the origin is met as well; this is a line, not a ray.
  const float k = (origin.y - planeY) / d.y;
  return origin - d * k;
}

engine::Vector3 XMath::CalcCameraToPlaneYCrossPoint(const engine::Transform& camTrans, float planeY) {
  return CalcLineToPlaneYCrossPoint(camTrans.position(), camTrans.forward(), planeY);
}

bool XMath::IsPointInWorldRect(engine::Vector3 p, engine::Vector3 lt, engine::Vector3 rt, engine::Vector3 lb) {
  const engine::Vector3 a = rt - lt, b = lb - lt, m = p - lt;
  // Comparing projections with squared edge lengths needs no square root. Distance off the
  // rectangle's plane has no effect.
  const float ma = engine::Vector3::Dot(m, a), mb = engine::Vector3::Dot(m, b);
  return 0 <= ma && ma <= engine::Vector3::Dot(a, a) && 0 <= mb && mb <= engine::Vector3::Dot(b, b);
}

bool XMath::IsLineCrossCircle(engine::Vector3 b, engine::Vector3 e, engine::Vector3 c, float r) {
  const engine::Vector3 d = e - b;
  const float len2 = d.sqrMagnitude();
  engine::Vector3 q = b;
  if (len2 > 0.000001f) {
    float t = engine::Vector3::Dot(c - b, d) / len2;
    // Clamping keeps q, the nearest point, on the segment: from x = 0 to 10 with the centre at x =
    // 12, t is 1.2 and becomes 1, so the end point is measured.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    q = b + d * t;
  }
  return (q - c).sqrMagnitude() <= r * r;
}

engine::Vector3 XMath::CalPlaneLineIntersectPoint(engine::Vector3 n, engine::Vector3 planePoint, engine::Vector3 dir,
                                                  engine::Vector3 linePoint) {
  const float g = engine::Vector3::Dot(n, dir);
  if (g == 0) {
    XLog::LogError("the line not intersect the plane");
    return engine::Vector3::zero();
  }
  // Neither n nor dir has to be of unit length, as their scales cancel out.
  const float t = engine::Vector3::Dot(n, planePoint - linePoint) / g;
  return linePoint + dir * t;
}

// Steps run in list order without operator precedence: 2, Add 3, Mul 4 gives 20. Rounding removes
// the error of widened floats: 0.1f widens to about 0.1000000015, and 10 times that, rounded up,
// would give 2 instead of 1.
int64_t XDoubleCalc::Calc(int64_t srcVal, bool bFloor, std::initializer_list<std::pair<int, float>> steps) {
  double running = static_cast<double>(srcVal);
  for (const auto& [op, val] : steps) {
    running = XMath::Double45dot(running, 5);
    const double v = XMath::Double45dot(static_cast<double>(val), 5);
    switch (op) {
      case Add: running += v; break;
      case Sub: running -= v; break;
      case Mul: running *= v; break;
      case Div: running /= v; break;
      // An unknown op discards the value so far, and later steps go on from 0.
      default: running = 0; break;
    }
  }
  const double rounded = bFloor ? std::floor(running) : std::ceil(running);
  // Reached with infinity or NaN after, say, dividing by 0.000001, which rounds to 0.
  if (!std::isfinite(rounded)) return 0;
  // The int64 maximum has no exact double, so the bound is 2^63; casting a value beyond the range
  // would be undefined behaviour.
  if (rounded >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (rounded <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1) { return Calc(s, f, {{o1, v1}}); }
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2) {
  return Calc(s, f, {{o1, v1}, {o2, v2}});
}
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2, int o3, float v3) {
  return Calc(s, f, {{o1, v1}, {o2, v2}, {o3, v3}});
}
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2, int o3, float v3, int o4,
                                 float v4) {
  return Calc(s, f, {{o1, v1}, {o2, v2}, {o3, v3}, {o4, v4}});
}
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2, int o3, float v3, int o4,
                                 float v4, int o5, float v5) {
  return Calc(s, f, {{o1, v1}, {o2, v2}, {o3, v3}, {o4, v4}, {o5, v5}});
}

int32_t XRandom::Random(int32_t min, int32_t max) { return engine::Random::Range(min, max); }

void XRandom::Seed(uint32_t seed) { engine::Random::InitState(seed); }

engine::Vector3 XMath::CalcScreenToPlaneYCrossPoint(const engine::Camera& csCamera, float screenX, float screenY,
                                                    float planeY) {
  const engine::Ray ray = csCamera.ScreenPointToRay({screenX, screenY, 0});
  return CalcLineToPlaneYCrossPoint(ray.origin, ray.direction, planeY);
}

engine::Vector3 XMath::GetBoxColliderVertPos(const engine::BoxCollider& boxCollider, int index, bool upDownY) {
  const engine::Vector3 c = boxCollider.center(), s = boxCollider.size();
  const float y = upDownY ? c.y + s.y / 2 : c.y - s.y / 2;
  engine::Vector3 local;
  switch (index) {
    case 0: local = {c.x + s.x / 2, y, c.z + s.z / 2}; break;
    case 1: local = {c.x - s.x / 2, y, c.z + s.z / 2}; break;
    case 2: local = {c.x - s.x / 2, y, c.z - s.z / 2}; break;
    case 3: local = {c.x + s.x / 2, y, c.z - s.z / 2}; break;
    default: return engine::Vector3::zero();
  }
  const engine::Transform* t = boxCollider.transform();
  return t ? t->TransformPoint(local) : local;
}

std::array<engine::Vector3, 4> XMath::GetBoxColliderCornerOnY(const engine::BoxCollider& boxCollider,
                                                              bool bClockWise) {
  std::array<engine::Vector3, 4> corners;
  for (int i = 0; i < 4; ++i) corners[bClockWise ? 3 - i : i] = GetBoxColliderVertPos(boxCollider, i, true);
  return corners;
}

float XMath::CalcSpritePosYByAngle(const engine::Sprite& sprite, float angle) {
  // Pixels over pixels per unit gives world units: a height of 200 at 100 per unit and 30 degrees
  // gives 0.5.
  return std::sin(Angle2Radian(angle)) * (sprite.rect().height / sprite.pixelsPerUnit() * 0.5f);
}
