#pragma once
// World-space shapes of the colliders and the overlap tests between them. Two kinds cover every
// collider: an oriented box, and a capsule (a segment swept by a radius; a sphere is a capsule
// whose segment is one point). The box overlap query and the trigger contacts share these.

#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

struct OrientedBox {
  Vector3 center;
  Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // unit length
  Vector3 half;                                                             // half size per axis

  static OrientedBox FromBounds(const Bounds& b) {
    return {b.center, {Vector3::right(), Vector3::up(), Vector3::forward()}, b.extents};
  }
  static OrientedBox FromRotation(Vector3 center, Vector3 half, const Quaternion& q) {
    return {center, {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()}, half};
  }
};

struct CapsuleShape {
  Vector3 a, b;  // the segment's ends (equal for a sphere)
  float radius = 0;
};

// Separating axes: the three of each box and their nine cross products.
bool BoxesOverlap(const OrientedBox& p, const OrientedBox& q);
// The point of the box nearest to p (p itself when inside).
Vector3 ClosestPointOnBox(const OrientedBox& box, Vector3 p);
// The point of the segment a-b nearest to p.
Vector3 ClosestPointOnSegment(Vector3 a, Vector3 b, Vector3 p);
// The squared distance between the segments p1-q1 and p2-q2.
float SegmentsDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
// The squared distance between the segment a-b and the box (0 when the segment touches it).
float SegmentBoxDistanceSq(Vector3 a, Vector3 b, const OrientedBox& box);

bool CapsulesOverlap(const CapsuleShape& p, const CapsuleShape& q);
bool CapsuleBoxOverlap(const CapsuleShape& c, const OrientedBox& box);

}  // namespace engine
