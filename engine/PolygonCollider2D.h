#pragma once
// A 2D collider in the object's x-y plane: one or more closed paths of points (the object's
// local space, shifted by the offset). A point overlaps it when it lies inside an odd number of
// paths (holes are paths inside paths); the world point is taken into the object's space by its
// transform, so position, rotation and scale apply. The collider takes part while it is enabled
// and its object is active.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace engine {

class PolygonCollider2D : public Behaviour {
 public:
  Vector2 offset() const { return mOffset; }
  void set_offset(Vector2 o) { mOffset = o; }
  int pathCount() const { return static_cast<int>(mPaths.size()); }
  void set_pathCount(int count);
  // Empty for a path index out of range.
  std::vector<Vector2> GetPath(int index) const;
  // Out-of-range indices are ignored.
  void SetPath(int index, std::vector<Vector2> points);
  // Path 0.
  const std::vector<Vector2>& points() const;
  void set_points(std::vector<Vector2> points) { SetPath(0, std::move(points)); }

  bool OverlapPoint(Vector2 worldPoint) const;

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  Vector2 mOffset;
  // A new collider is a unit square around the origin.
  std::vector<std::vector<Vector2>> mPaths{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
};

}  // namespace engine
