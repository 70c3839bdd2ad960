#pragma once
// Two whole numbers: a grid cell, a texel position, a size in texels.

#include <ostream>

namespace engine {

struct Vector2Int {
  int x = 0, y = 0;
  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
  friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;
};

inline std::ostream& operator<<(std::ostream& os, Vector2Int v) { return os << '(' << v.x << ", " << v.y << ')'; }

}  // namespace engine
