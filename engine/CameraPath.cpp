/*
 * Evaluates a smooth curve through waypoints and converts positions on it between path units,
 * distance and normalised fraction. A world-space query standardises its position, turns it into
 * path units, evaluates the curve in local space, then applies the object's transform if there is
 * one. The setters only mark the distance table stale; PathLength() rebuilds it on demand, so the
 * conversions call it before they read the table, and const calls can therefore change cached
 * state.
 */
#include "engine/CameraPath.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

void CameraPath::set_waypoints(std::vector<Vector3> points) {
  mWaypoints = std::move(points);
  mDirty = true;
}

void CameraPath::set_looped(bool looped) {
  mLooped = looped;
  mDirty = true;
}

void CameraPath::set_resolution(int steps) {
  // The resolution is a divisor when samples become path units, so it must not reach zero.
  mResolution = std::max(steps, 1);
  mDirty = true;
}

int CameraPath::SegmentCount() const {
  const int n = static_cast<int>(mWaypoints.size());
  // A loop adds the segment from the last waypoint back to the first: four points make 3 segments
  // open and 4 looped.
  if (n < 2) return 0;
  return mLooped ? n : n - 1;
}

// Needs at least one waypoint; callers check for segments first. Indices past the ends are
// expected, as a segment needs a neighbour on both sides: with four points, index -1 gives
// waypoint 3 when looped and 0 when open.
Vector3 CameraPath::Point(int index) const {
  const int n = static_cast<int>(mWaypoints.size());
  if (mLooped) return mWaypoints[static_cast<size_t>(((index % n) + n) % n)];
  return mWaypoints[static_cast<size_t>(std::clamp(index, 0, n - 1))];
}

namespace {

// Catmull-Rom between p1 and p2 at t, and its derivative.
Vector3 Spline(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  // The polynomial yields p1 at t = 0 and p2 at t = 1, so consecutive segments meet at their
  // shared waypoint.
  const float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

Vector3 SplineTangent(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  // This is (p2 - p0) / 2 at t = 0 and (p3 - p1) / 2 at t = 1, so adjoining segments agree on the
  // tangent at a waypoint.
  return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * t) +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (3.0f * t * t)) *
         0.5f;
}

}  // namespace

Vector3 CameraPath::LocalAt(float u) const {
  if (mWaypoints.empty()) return {};
  const int segments = SegmentCount();
  if (segments == 0) return mWaypoints[0];
  // The clamp lets the very end belong to the last segment: with 3 segments, u = 3 gives i = 2 and
  // t = 1, which is the final waypoint.
  const int i = std::clamp(static_cast<int>(std::floor(u)), 0, segments - 1);
  return Spline(Point(i - 1), Point(i), Point(i + 1), Point(i + 2), u - static_cast<float>(i));
}

Vector3 CameraPath::LocalTangentAt(float u) const {
  const int segments = SegmentCount();
  if (segments == 0) return {};
  const int i = std::clamp(static_cast<int>(std::floor(u)), 0, segments - 1);
  Vector3 t = SplineTangent(Point(i - 1), Point(i), Point(i + 1), Point(i + 2), u - static_cast<float>(i));
  // Where the curve stops for an instant (a waypoint repeated at an open end) the chord says
  // which way it runs.
  if (t.sqrMagnitude() < 1e-10f) t = Point(i + 1) - Point(i);
  return t;
}

void CameraPath::Rebuild() const {
  mDirty = false;
  mDistances.clear();
  const int segments = SegmentCount();
  if (segments == 0) return;
  // Two segments at resolution 20 make 40 steps and 41 entries, the extra one being the 0 at the
  // start. Entries are running sums of chord lengths, so they never decrease and can be binary
  // searched.
  const int samples = segments * mResolution;
  mDistances.reserve(static_cast<size_t>(samples) + 1);
  mDistances.push_back(0);
  Vector3 last = LocalAt(0);
  for (int k = 1; k <= samples; ++k) {
    const Vector3 p = LocalAt(static_cast<float>(k) / static_cast<float>(mResolution));
    mDistances.push_back(mDistances.back() + (p - last).magnitude());
    last = p;
  }
}

float CameraPath::PathLength() const {
  if (mDirty) Rebuild();
  return mDistances.empty() ? 0.0f : mDistances.back();
}

float CameraPath::MaxUnit(PathPositionUnits units) const {
  switch (units) {
    case PathPositionUnits::Distance:
      return PathLength();
    case PathPositionUnits::Normalized:
      return 1;
    case PathPositionUnits::PathUnits:
      break;
  }
  return static_cast<float>(SegmentCount());
}

float CameraPath::StandardizeUnit(float pos, PathPositionUnits units) const {
  const float max = MaxUnit(units);
  // The negated comparison also catches a NaN range, and an infinite or NaN position falls back to
  // the start.
  if (!(max > 0) || !std::isfinite(pos)) return 0;
  if (!mLooped) return std::clamp(pos, 0.0f, max);
  float r = std::fmod(pos, max);
  // fmod keeps the sign of its input: on a loop of 4, -0.5 stays -0.5 and becomes 3.5 here. A tiny
  // negative remainder can round up to the full range, which the return maps to 0.
  if (r < 0) r += max;
  return r >= max ? 0.0f : r;
}

float CameraPath::ToPathUnits(float pos, PathPositionUnits units) const {
  pos = StandardizeUnit(pos, units);
  if (units == PathPositionUnits::PathUnits) return pos;
  // Normalised input has not touched the table yet, so this call is what guarantees it is current
  // before the search.
  const float length = PathLength();
  if (!(length > 0)) return 0;
  const float distance = units == PathPositionUnits::Normalized ? pos * length : pos;
  // The first table entry at or past the distance, interpolated with the one before it.
  auto it = std::lower_bound(mDistances.begin(), mDistances.end(), distance);
  if (it == mDistances.begin()) return 0;
  if (it == mDistances.end()) return static_cast<float>(SegmentCount());
  const auto k = static_cast<float>(it - mDistances.begin());
  const float d0 = *(it - 1);
  // The curve's speed varies inside a table step, so the point is found on the curve itself:
  // bisection on the chord from the step's start, which matches the arc closely at this scale.
  float lo = (k - 1) / static_cast<float>(mResolution), hi = k / static_cast<float>(mResolution);
  const Vector3 start = LocalAt(lo);
  // With resolution 20 and k = 31, the search runs between path units 1.5 and 1.55 for the point
  // this far from the step's start.
  const float want = distance - d0;
  for (int i = 0; i < 24; ++i) {
    const float mid = (lo + hi) * 0.5f;
    ((LocalAt(mid) - start).magnitude() < want ? lo : hi) = mid;
  }
  return (lo + hi) * 0.5f;
}

float CameraPath::FromPathUnits(float u, PathPositionUnits units) const {
  u = StandardizeUnit(u, PathPositionUnits::PathUnits);
  if (units == PathPositionUnits::PathUnits) return u;
  // Called for its rebuild as well as its value; the table is read directly below.
  const float length = PathLength();
  if (mDistances.empty()) return 0;
  const float x = u * static_cast<float>(mResolution);
  // At resolution 20, u = 1.26 gives x = 25.2, so entry 25 plus 0.2 of the step to entry 26. At
  // the path's end k is the last entry, which has no successor to blend with.
  const size_t k = std::min(static_cast<size_t>(x), mDistances.size() - 1);
  const float f = x - static_cast<float>(k);
  const float d = k + 1 < mDistances.size() ? mDistances[k] + (mDistances[k + 1] - mDistances[k]) * f : mDistances[k];
  return units == PathPositionUnits::Normalized ? (length > 0 ? d / length : 0.0f) : d;
}

Vector3 CameraPath::EvaluatePositionAtUnit(float pos, PathPositionUnits units) const {
  const Vector3 local = LocalAt(ToPathUnits(pos, units));
  return gameObject() ? transform()->TransformPoint(local) : local;
}

Quaternion CameraPath::EvaluateOrientationAtUnit(float pos, PathPositionUnits units) const {
  const Vector3 local = LocalTangentAt(ToPathUnits(pos, units));
  const Vector3 forward = gameObject() ? transform()->TransformDirection(local) : local;
  // A path without a direction, such as one waypoint or coincident ones, gets no rotation instead
  // of normalising a zero vector.
  if (forward.sqrMagnitude() < 1e-10f) return Quaternion::identity();
  return Quaternion::LookRotation(forward.normalized());
}

std::shared_ptr<Component> CameraPath::Clone() const {
  // The distance table is not copied: the new path starts dirty and builds its own on first use.
  auto copy = std::make_shared<CameraPath>();
  copy->mWaypoints = mWaypoints;
  copy->mLooped = mLooped;
  copy->mResolution = mResolution;
  return copy;
}

}  // namespace engine
