#pragma once
// A matrix's affine part held by value, for loops that place many points. The columns sit in
// four-float vectors, so a point is placed with three multiplies and three adds of whole columns
// (in the order Matrix4x4::MultiplyPoint3x4 sums them, so every result is the same float), and a
// loop over many points keeps the factors in registers instead of reloading them.

#include <cstddef>

#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace engine {

// Four floats operated on lane by lane (x, y, z and an unused lane).
using Float4 = float __attribute__((vector_size(16)));

inline Float4 ToFloat4(Vector3 v) { return Float4{v.x, v.y, v.z, 0.0f}; }
inline Vector3 ToVector3(Float4 v) { return {v[0], v[1], v[2]}; }
// Lane by lane as Mathf::Min and Mathf::Max (a < b ? a : b, a > b ? a : b).
inline Float4 Min4(Float4 a, Float4 b) { return a < b ? a : b; }
inline Float4 Max4(Float4 a, Float4 b) { return a > b ? a : b; }

struct Affine3x4 {
  Float4 c0, c1, c2, c3;
  explicit Affine3x4(const Matrix4x4& m)
      : c0{m(0, 0), m(1, 0), m(2, 0), 0.0f},
        c1{m(0, 1), m(1, 1), m(2, 1), 0.0f},
        c2{m(0, 2), m(1, 2), m(2, 2), 0.0f},
        c3{m(0, 3), m(1, 3), m(2, 3), 0.0f} {}
  Float4 Place(Vector3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + c3; }
  Vector3 operator()(Vector3 p) const { return ToVector3(Place(p)); }

  // Places n points from `from` into `to` and widens the box lo..hi to take them in.
  void PlaceAll(const Vector3* from, Vector3* to, std::size_t n, Vector3& lo, Vector3& hi) const {
    Float4 l = ToFloat4(lo), h = ToFloat4(hi);
    for (std::size_t i = 0; i < n; ++i) {
      const Float4 v = Place(from[i]);
      l = Min4(l, v);
      h = Max4(h, v);
      to[i] = ToVector3(v);
    }
    lo = ToVector3(l), hi = ToVector3(h);
  }
};

}  // namespace engine
