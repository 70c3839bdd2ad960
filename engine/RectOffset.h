#pragma once
// Offsets from the four edges of a rectangle (padding, borders), in whole units.

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  constexpr RectOffset() = default;
  constexpr RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
  constexpr int horizontal() const { return left + right; }
  constexpr int vertical() const { return top + bottom; }
  friend constexpr bool operator==(const RectOffset&, const RectOffset&) = default;
};

}  // namespace engine
