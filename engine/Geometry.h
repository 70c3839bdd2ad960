/*
 * Gives small value types for spatial tests, with no shared state. Rect keeps a corner and a size
 * that may be negative, so its tests go through xMin() to yMax(), which put the edges in order.
 * Bounds keeps a centre and half-sizes and derives its corners on demand; growing it to take in a
 * point rebuilds both fields through SetMinMax. Ray and Plane meet in Plane::Raycast, whose result
 * is a distance because the Ray constructor normalises the direction.
 */
#pragma once
// Rectangles, axis-aligned boxes, rays and planes.

#include <ostream>

#include "engine/Vector.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  // With x 10 and width -4 the edges are 6 and 10; comparing both ends keeps them in order for
  // either sign of width.
  float xMin() const { return Mathf::Min(x, x + width); }
  float xMax() const { return Mathf::Max(x, x + width); }
  float yMin() const { return Mathf::Min(y, y + height); }
  float yMax() const { return Mathf::Max(y, y + height); }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }
  // Max edges excluded, as the engine tests containment.
  bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  // Strict comparisons: rectangles that merely share an edge do not overlap, so x 0..5 and 5..10
  // give false.
  bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  // Compares the stored fields, so x 10 with width -4 differs from x 6 with width 4 though both
  // span 6..10.
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
  friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

struct Bounds {
  Vector3 center;
  Vector3 extents;
  constexpr Bounds() = default;
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 lo, Vector3 hi) {
    // The half-size comes first because the centre is built from it: 2 and 8 give extent 3, then
    // centre 5.
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
  }
  // Both old corners are read before SetMinMax writes: a box of -1..1 taking in 5 becomes -1..5,
  // centre 2, extent 3.
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  // The amount is added to the full size, so 2 moves each face out by 1.
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  bool Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Inclusive, unlike Rect::Overlaps: boxes that share just a face do intersect.
  bool Intersects(const Bounds& b) const {
    Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
    return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
  }
  Vector3 ClosestPoint(Vector3 p) const { return Vector3::Min(Vector3::Max(p, min()), max()); }
  float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
  friend bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
};

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();
  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vector3 normal = Vector3::up();
  float distance = 0;
  Plane() = default;
  Plane(Vector3 n, float d) : normal(n.normalized()), distance(d) {}
  // normal is declared before distance, so it is set first and the dot product uses the unit
  // normal; swapping the two fields would break this.
  Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::Dot(normal, point)) {}
  Plane(Vector3 a, Vector3 b, Vector3 c) { Set3Points(a, b, c); }

  void SetNormalAndPosition(Vector3 n, Vector3 point) {
    normal = n.normalized();
    distance = -Vector3::Dot(normal, point);
  }
  void Set3Points(Vector3 a, Vector3 b, Vector3 c) {
    // The order of the points picks the facing: swapping b and c turns the normal round.
    normal = Vector3::Cross(b - a, c - a).normalized();
    distance = -Vector3::Dot(normal, a);
  }
  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  // A point exactly on the plane counts as the negative side, and SameSide inherits that.
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  bool SameSide(Vector3 a, Vector3 b) const { return GetSide(a) == GetSide(b); }
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  // Distance along the ray to the plane; false when parallel or behind (enter then negative or 0).
  bool Raycast(const Ray& ray, float& enter) const {
    // For the plane y = 0 facing up and a ray from y 4 straight down, along is -1 and toPlane -4,
    // so enter is 4; pointing up gives -4 and false.
    float along = Vector3::Dot(ray.direction, normal);
    float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(along, 0.0f)) {
      enter = 0.0f;
      return false;
    }
    enter = toPlane / along;
    return enter > 0.0f;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
}

}  // namespace engine
