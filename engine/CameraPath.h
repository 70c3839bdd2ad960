#pragma once
// A camera path: a smooth curve (Catmull-Rom) through waypoints given in the path object's local
// space, open or looped, that carts and cameras ride on. Positions along it come in three units:
// path units (waypoint index plus the fraction of the segment after it), distance along the
// curve, and the normalised fraction of the whole. An arc-length table, rebuilt when the
// waypoints, the loop flag or the resolution change, converts between them.

#include <vector>

#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

enum class PathPositionUnits { PathUnits = 0, Distance = 1, Normalized = 2 };

class CameraPath : public Component {
 public:
  const std::vector<Vector3>& waypoints() const { return mWaypoints; }
  void set_waypoints(std::vector<Vector3> points);
  bool looped() const { return mLooped; }
  void set_looped(bool looped);
  // Table samples per segment (at least 1).
  int resolution() const { return mResolution; }
  void set_resolution(int steps);

  // Curve length in world units (0 with fewer than two waypoints).
  float PathLength() const;
  // The largest position in the unit: the segment count, the length, or 1.
  float MaxUnit(PathPositionUnits units) const;
  // A position brought into the path's range: wrapped on a looped path, clamped on an open one.
  float StandardizeUnit(float pos, PathPositionUnits units) const;
  // World-space point and orientation (facing along the curve, up as the world's) at a position.
  Vector3 EvaluatePositionAtUnit(float pos, PathPositionUnits units) const;
  Quaternion EvaluateOrientationAtUnit(float pos, PathPositionUnits units) const;
  // Position conversions; the result is standardised.
  float ToPathUnits(float pos, PathPositionUnits units) const;
  float FromPathUnits(float pathUnits, PathPositionUnits units) const;

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  int SegmentCount() const;
  Vector3 Point(int index) const;  // local waypoint, wrapped or clamped by the loop flag
  Vector3 LocalAt(float pathUnits) const;
  Vector3 LocalTangentAt(float pathUnits) const;
  void Rebuild() const;

  std::vector<Vector3> mWaypoints;
  bool mLooped = false;
  int mResolution = 20;
  // Distance from the start at path unit k / resolution, for k = 0 .. segments * resolution.
  mutable std::vector<float> mDistances;
  mutable bool mDirty = true;
};

}  // namespace engine
