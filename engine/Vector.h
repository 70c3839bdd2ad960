/*
 * Small value types whose arithmetic returns new vectors, with the compound operators built on the
 * plain ones. Widening is implicit and fills the new component with 0, while narrowing must be
 * written out because it loses data. Normalizing, measuring angles and projecting test for tiny
 * lengths before dividing, whereas operator/ leaves the divisor to the caller. The angle functions
 * answer in degrees, but RotateTowards takes its limit in radians.
 */
#pragma once
// 2, 3 and 4 component float vectors. Equality is approximate (squared difference below 1e-10),
// as the engine compares vectors.

#include <cmath>
#include <ostream>

#include "engine/Mathf.h"

namespace engine {

// Declared early because Vector2 has a constructor that takes a Vector3, which itself is built
// from a Vector2.
struct Vector3;

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  inline explicit Vector2(const Vector3& v);

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }

  // There is no range check: 0 is x and any other index is y.
  float operator[](int i) const { return i == 0 ? x : y; }
  float& operator[](int i) { return i == 0 ? x : y; }
  // Cheaper than magnitude, as it needs no root; enough for comparing lengths.
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // (3, 4) becomes (0.6, 0.8). A length of 1e-5 or less gives zero rather than a direction made of
  // rounding noise or a division by zero.
  Vector2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector2(x / m, y / m) : zero();
  }
  void Normalize() { *this = normalized(); }
  void Set(float nx, float ny) { x = nx, y = ny; }

  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
  friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
  // A zero divisor isn't caught and yields infinities or NaN.
  friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
  Vector2& operator+=(Vector2 b) { return *this = *this + b; }
  Vector2& operator-=(Vector2 b) { return *this = *this - b; }
  Vector2& operator*=(float d) { return *this = *this * d; }
  Vector2& operator/=(float d) { return *this = *this / d; }
  // The tolerance is absolute, whatever the size of the vectors: x values 0.000009 apart are
  // equal, 0.000011 apart are not. It isn't transitive, so a chain of equal neighbours can join
  // unequal ends, which makes it unfit for hash keys or ordering. A NaN component makes vectors
  // unequal, even to themselves.
  friend bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  friend bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  // t outside 0..1 extrapolates: 1.5 lands half the distance beyond b, where Lerp would stop at b.
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float m = d.magnitude();
    // Returning target itself avoids overshoot and lets callers land on it exactly. The zero test
    // prevents 0 / 0 when both points coincide and maxDelta is negative.
    if (m <= maxDelta || m == 0.0f) return target;
    // From (0, 0) toward (3, 4) by 2: the distance is 5, so the result is (1.2, 1.6).
    return current + d / m * maxDelta;
  }
  // Unsigned angle in degrees.
  static float Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    // A zero vector has no direction, so the angle is taken as 0 instead of dividing by zero.
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly beyond 1, where acos gives NaN;
    // the clamp prevents that.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  static float SignedAngle(Vector2 from, Vector2 to) {
    // The sign comes from the z of the cross product: right to up is +90, up to right is -90.
    // Opposite vectors give a cross product of 0 and so +180.
    float sign = from.x * to.y - from.y * to.x >= 0 ? 1.0f : -1.0f;
    return Angle(from, to) * sign;
  }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    // Compares squares, so a vector already short enough is returned unchanged without taking a
    // root.
    return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
  }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit, so a Vector2 can be passed wherever a Vector3 is expected, with z 0.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Index 0 is x, 1 is y and anything else is z, unchecked.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : zero();
  }
  void Normalize() { *this = normalized(); }
  void Set(float nx, float ny, float nz) { x = nx, y = ny, z = nz; }

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
  Vector3& operator+=(Vector3 b) { return *this = *this + b; }
  Vector3& operator-=(Vector3 b) { return *this = *this - b; }
  Vector3& operator*=(float d) { return *this = *this * d; }
  Vector3& operator/=(float d) { return *this = *this / d; }
  friend bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  friend bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both inputs, and zero when they are parallel. Order matters: right with up
  // gives forward, up with right gives back.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Works on each component separately, so the result can equal neither input: (1, 5, 0) and (2,
  // 3, 0) give (1, 3, 0).
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
  }
  // Turns current toward target by at most maxRadiansDelta and moves its length toward the
  // target's by at most maxMagnitudeDelta. A zero vector has no direction to turn: it moves
  // straight toward target as a point does. Opposite vectors turn about an axis perpendicular
  // to current (around y when current is horizontal), so the result is always finite.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
  // onNormal needn't have length 1, since dividing by its squared length cancels the scale: (3, 4,
  // 0) onto (2, 0, 0) is 6 / 4 times the normal, or (3, 0, 0).
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    float sqr = Dot(onNormal, onNormal);
    if (sqr < Mathf::Epsilon) return zero();
    return onNormal * (Dot(v, onNormal) / sqr);
  }
  // What remains after removing the part along the normal. With a near-zero normal Project gives
  // zero, so v comes back unchanged.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
  // The normal must have length 1, or the flipped part is scaled wrongly. (1, -1, 0) against up
  // has dot -1 and becomes (1, 1, 0).
  static Vector3 Reflect(Vector3 dir, Vector3 normal) { return -2.0f * Dot(normal, dir) * normal + dir; }
  static float Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // The axis only decides the sign; the angle itself is measured between the full vectors, not
  // their projections onto a plane. Right to up is +90 about forward and -90 about back.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float sign = Dot(axis, Cross(from, to)) >= 0 ? 1.0f : -1.0f;
    return Angle(from, to) * sign;
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
  }
};

// Defined here because it reads members of Vector3, which must be complete first.
inline Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

// Direction and length are stepped separately and multiplied at the end. From (2, 0, 0) toward (0,
// 4, 0) with limits of 30 degrees in radians and 1, the direction becomes about (0.866, 0.5, 0)
// and the length 3, giving about (2.6, 1.5, 0).
inline Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                                      float maxMagnitudeDelta) {
  const float currentLength = current.magnitude();
  const float targetLength = target.magnitude();
  constexpr float kTiny = 1e-6f;
  if (currentLength <= kTiny || targetLength <= kTiny) return MoveTowards(current, target, maxMagnitudeDelta);
  const Vector3 from = current / currentLength;
  const Vector3 to = target / targetLength;
  const float cosAngle = Mathf::Clamp(Dot(from, to), -1.0f, 1.0f);
  const float angle = std::acos(cosAngle);
  Vector3 direction;
  // Within reach the direction snaps to the target's, so repeated calls arrive instead of circling
  // it.
  if (angle <= maxRadiansDelta) {
    direction = to;
  } else {
    // The unit vector perpendicular to `from` in the plane of the turn.
    Vector3 side = to - from * cosAngle;
    // Parallel vectors leave no sideways part and so no plane to turn in; one has to be chosen.
    if (side.sqrMagnitude() <= kTiny * kTiny) {
      side = Cross(from, up());
      // Crossing with up also vanishes when current is vertical; right is then perpendicular to it
      // and can't fail too.
      if (side.sqrMagnitude() <= kTiny * kTiny) side = Cross(from, right());
    }
    // Unit length is needed here so that the cosine and sine blend below is itself a unit vector.
    side = side / side.magnitude();
    // A negative limit counts as 0, so the direction never turns away from the target.
    const float step = maxRadiansDelta > 0.0f ? maxRadiansDelta : 0.0f;
    direction = from * std::cos(step) + side * std::sin(step);
  }
  float length = targetLength;
  // A length gap larger than the limit is closed by the limit alone: 2 toward 4 by 1 gives 3. A
  // smaller gap closes completely.
  if (std::fabs(targetLength - currentLength) > maxMagnitudeDelta)
    length = currentLength + (targetLength > currentLength ? maxMagnitudeDelta : -maxMagnitudeDelta);
  return direction * length;
}

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
  // w is 0 unless given, so a caller that needs another value must pass it.
  constexpr Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
  static constexpr Vector4 one() { return {1, 1, 1, 1}; }

  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : zero();
  }
  // Drops w without dividing by it.
  explicit operator Vector3() const { return {x, y, z}; }

  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  }
  friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
  friend bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  friend bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

  static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Progress is clamped to 0..1, so this one can't extrapolate.
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
};

// Vector2 needs its own overload: otherwise it would convert to Vector3 and print a third
// component of 0. Number formatting follows the stream's settings.
inline std::ostream& operator<<(std::ostream& os, Vector2 v) {
  return os << '(' << v.x << ", " << v.y << ')';
}
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
inline std::ostream& operator<<(std::ostream& os, Vector4 v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine
