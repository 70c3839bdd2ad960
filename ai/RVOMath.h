#pragma once
// The plane geometry of the avoidance simulator: single-precision 2D vectors, directed lines and
// the few helpers the velocity solver is written in. The epsilon of every geometric test is
// RVO_EPSILON.

#include <cmath>
#include <string>

#include "foundation/XLog.h"

namespace RVO {

constexpr float RVO_EPSILON = 0.00001f;

class Vector2 {
 public:
  constexpr Vector2() = default;
  constexpr Vector2(float x, float y) : x_(x), y_(y) {}

  constexpr float x() const { return x_; }
  constexpr float y() const { return y_; }
  void Set(float x, float y) {
    x_ = x;
    y_ = y;
  }

  constexpr Vector2 operator-() const { return {-x_, -y_}; }
  // The dot product.
  constexpr float operator*(const Vector2& v) const { return x_ * v.x_ + y_ * v.y_; }
  constexpr Vector2 operator*(float s) const { return {x_ * s, y_ * s}; }
  constexpr Vector2 operator/(float s) const {
    const float inv = 1.0f / s;
    return {x_ * inv, y_ * inv};
  }
  constexpr Vector2 operator+(const Vector2& v) const { return {x_ + v.x_, y_ + v.y_}; }
  constexpr Vector2 operator-(const Vector2& v) const { return {x_ - v.x_, y_ - v.y_}; }
  constexpr bool operator==(const Vector2& v) const { return x_ == v.x_ && y_ == v.y_; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  Vector2& operator/=(float s) { return *this = *this / s; }
  Vector2& operator+=(const Vector2& v) { return *this = *this + v; }
  Vector2& operator-=(const Vector2& v) { return *this = *this - v; }

  // "(x,y)"
  std::string ToString() const {
    std::string text = "(";
    xlog_detail::Append(text, x_);
    text += ',';
    xlog_detail::Append(text, y_);
    text += ')';
    return text;
  }

  float x_ = 0.0f;
  float y_ = 0.0f;
};

constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

// A directed line; the permitted half-plane lies on its left.
struct Line {
  Vector2 direction;
  Vector2 point;
};

struct RVOMath {
  static float sqrt(float a) { return std::sqrt(a); }
  static float fabs(float a) { return std::fabs(a); }
  static constexpr float sqr(float a) { return a * a; }
  static float abs(const Vector2& v) { return std::sqrt(v * v); }
  static constexpr float absSq(const Vector2& v) { return v * v; }
  static constexpr float det(const Vector2& v1, const Vector2& v2) { return v1.x_ * v2.y_ - v1.y_ * v2.x_; }
  // No guard against a zero vector: callers never pass one (repeated polygon vertices are
  // dropped before they become obstacles).
  static Vector2 normalize(const Vector2& v) { return v / abs(v); }
  // Positive when c lies left of the line a -> b.
  static constexpr float leftOf(const Vector2& a, const Vector2& b, const Vector2& c) {
    return det(a - c, b - a);
  }
  // The squared distance from c to the segment a-b.
  static float distSqPointLineSegment(const Vector2& a, const Vector2& b, const Vector2& c) {
    const float r = ((c - a) * (b - a)) / absSq(b - a);
    if (r < 0.0f) return absSq(c - a);
    if (r > 1.0f) return absSq(c - b);
    return absSq(c - (a + r * (b - a)));
  }
};

}  // namespace RVO
