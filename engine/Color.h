/*
 * Holds colours in two forms and converts between them: Color does the arithmetic in floats,
 * Color32 stores a byte per channel. Both conversions are implicit, so either form can be passed
 * where the other is expected, but going to bytes clamps and rounds. The operators on Color work
 * channel by channel, alpha included, and don't clamp, so a sum may exceed 1 until it is turned
 * into bytes.
 */
#pragma once
// RGBA colours: float channels (0..1) and 8-bit channels.

#include <cstdint>
#include <ostream>

#include "engine/Mathf.h"
#include "engine/Vector.h"

namespace engine {

struct Color32;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // Green and blue are 235/255 and 4/255, so this is not equal to (1, 1, 0).
  static constexpr Color yellow() { return {1, 0.921568632f, 0.015686275f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  // The weights add up to 1, so white gives 1; alpha plays no part.
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  // Any index other than 0, 1 or 2 reads alpha; there is no range check.
  float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  explicit operator Vector4() const { return {r, g, b, a}; }

  static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  // A t outside 0..1 extrapolates: from 0 to 1 with t = 2 a channel becomes 2.
  static Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }

  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
  friend constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
  // Equality is whatever Vector4's comparison says, so a change there changes colours too.
  friend bool operator==(Color x, Color y) { return static_cast<Vector4>(x) == static_cast<Vector4>(y); }
  friend bool operator!=(Color x, Color y) { return !(x == y); }
};

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
      : r(r_), g(g_), b(b_), a(a_) {}
  Color32(Color c) : r(Channel(c.r)), g(Channel(c.g)), b(Channel(c.b)), a(Channel(c.a)) {}
  // Dividing by 255 maps 255 to exactly 1; 51 becomes 0.2, which Channel turns back into 51.
  operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  friend constexpr bool operator==(Color32 x, Color32 y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }

 private:
  // NaN (float textures and scripts can carry it) reads as 0: converting it would be undefined.
  static std::uint8_t Channel(float v) {
    // Written as a negated comparison because NaN fails every ordering test, and so lands here
    // with the negatives.
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(v) * 255.0f));
  }
};

inline std::ostream& operator<<(std::ostream& os, Color c) {
  return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
