#pragma once
// Static obstacles of the avoidance simulator: the vertices of closed polygons, linked in a ring,
// and the descriptions they are rebuilt from.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/RVOMath.h"

namespace RVO {

// One vertex of a polygon; its edge runs from point_ to next_->point_.
struct Obstacle {
  Obstacle* next_ = nullptr;
  Obstacle* previous_ = nullptr;
  Vector2 direction_;  // unit vector toward the next vertex
  Vector2 point_;
  int32_t id_ = 0;  // position in the simulator's obstacle list
  bool convex_ = false;
};

// A polygon as the crowd describes it. Counter-clockwise vertices keep agents out, clockwise ones
// keep them in; only working descriptions become obstacles.
struct ObstacleInfo {
  std::string obstacleTag;
  std::vector<Vector2> polygonVerts;
  bool obstacleBounding = false;
  bool obstacleWorking = false;
};

}  // namespace RVO
