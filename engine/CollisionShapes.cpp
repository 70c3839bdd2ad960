/*
 * Tests how world-space boxes and capsules overlap, and measures the distances those tests rest
 * on. Box against box looks for a separating axis; a test with a capsule reduces it to its segment
 * and compares a squared distance with a squared radius, which saves a square root. Box distances
 * are taken in the box's own coordinates, where it is axis-aligned around the origin. The
 * functions keep no state, and touching shapes count as overlapping.
 */
#include "engine/CollisionShapes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A box's own coordinates of a world point.
Vector3 ToBoxSpace(const OrientedBox& box, Vector3 p) {
  const Vector3 d = p - box.center;
  // Plain dot products are coordinates only because the axes are unit length and perpendicular.
  return {Vector3::Dot(d, box.axes[0]), Vector3::Dot(d, box.axes[1]), Vector3::Dot(d, box.axes[2])};
}

// The squared distance from a point in box space to the box [-half, half].
float BoxSpaceDistanceSq(Vector3 p, Vector3 half) {
  float sum = 0;
  for (int i = 0; i < 3; ++i) {
    const float excess = std::fabs(p[i]) - half[i];
    // Only the part beyond a face counts: p (3, 0, 5) against half (1, 1, 1) has excesses 2, -1
    // and 4, so the sum is 4 + 16 = 20.
    if (excess > 0) sum += excess * excess;
  }
  return sum;
}

// Whether the segment a-b (box space) passes through the box [-half, half] (slab test).
bool SegmentCrossesBox(Vector3 a, Vector3 b, Vector3 half) {
  const Vector3 d = b - a;
  // The stretch of the segment still inside the slabs so far; from -2 to 2 against half 1, it
  // becomes 0.25 to 0.75.
  float lo = 0, hi = 1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this slab: dividing by d[i] would blow up, so being within the slab decides.
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(a[i]) > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    lo = std::max(lo, t1);
    hi = std::min(hi, t2);
    if (lo > hi) return false;
  }
  return true;
}

}  // namespace

bool BoxesOverlap(const OrientedBox& p, const OrientedBox& q) {
  const Vector3 d = q.center - p.center;
  auto separated = [&](Vector3 axis) {
    if (axis.sqrMagnitude() < 1e-12f) return false;  // parallel edges: covered by the face axes
    float rp = 0, rq = 0;
    for (int i = 0; i < 3; ++i) {
      rp += std::fabs(Vector3::Dot(axis, p.axes[i])) * p.half[i];
      rq += std::fabs(Vector3::Dot(axis, q.axes[i])) * q.half[i];
    }
    // The axis need not be unit length, as its length scales both sides alike. The strict
    // comparison lets touching boxes overlap.
    return std::fabs(Vector3::Dot(d, axis)) > rp + rq;
  };
  for (const Vector3& a : p.axes)
    if (separated(a)) return false;
  for (const Vector3& b : q.axes)
    if (separated(b)) return false;
  for (const Vector3& a : p.axes)
    for (const Vector3& b : q.axes)
      if (separated(Vector3::Cross(a, b))) return false;
  return true;
}

Vector3 ClosestPointOnBox(const OrientedBox& box, Vector3 p) {
  const Vector3 local = ToBoxSpace(box, p);
  Vector3 out = box.center;
  for (int i = 0; i < 3; ++i) out += box.axes[i] * std::clamp(local[i], -box.half[i], box.half[i]);
  return out;
}

Vector3 ClosestPointOnSegment(Vector3 a, Vector3 b, Vector3 p) {
  const Vector3 ab = b - a;
  const float len2 = ab.sqrMagnitude();
  if (len2 < 1e-20f) return a;
  return a + ab * std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
}

float SegmentsDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  // Closest points of two segments, after Ericson's Real-Time Collision Detection 5.1.9.
  const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
  constexpr float kTiny = 1e-20f;
  float s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) return r.sqrMagnitude();
  if (a <= kTiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = Vector3::Dot(d1, r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = Vector3::Dot(d1, d2), denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t follows from it.
      s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // When t leaves its segment it is pinned to that end, and s must be found again for that
      // point.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

float SegmentBoxDistanceSq(Vector3 a, Vector3 b, const OrientedBox& box) {
  const Vector3 la = ToBoxSpace(box, a), lb = ToBoxSpace(box, b);
  // Gives an exact 0, which a capsule of radius 0 needs to pass its test.
  if (SegmentCrossesBox(la, lb, box.half)) return 0;
  // The squared distance to a convex set is convex along the segment: a golden-section search
  // finds its minimum.
  auto at = [&](float t) { return BoxSpaceDistanceSq(la + (lb - la) * t, box.half); };
  constexpr float kRatio = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
  float f1 = at(x1), f2 = at(x2);
  // Each round keeps 0.618 of the range and reuses one sample; 48 rounds leave about 1e-10 of it.
  for (int i = 0; i < 48; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kRatio * (hi - lo);
      f1 = at(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kRatio * (hi - lo);
      f2 = at(x2);
    }
  }
  // The search never samples the ends themselves, where the minimum often lies.
  return std::min({f1, f2, at(0), at(1)});
}

bool CapsulesOverlap(const CapsuleShape& p, const CapsuleShape& q) {
  const float r = p.radius + q.radius;
  return SegmentsDistanceSq(p.a, p.b, q.a, q.b) <= r * r;
}

bool CapsuleBoxOverlap(const CapsuleShape& c, const OrientedBox& box) {
  return SegmentBoxDistanceSq(c.a, c.b, box) <= c.radius * c.radius;
}

}  // namespace engine
