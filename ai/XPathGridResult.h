#pragma once
// A path point and the result of one path request.

#include <cstdint>
#include <vector>

#include "ai/XPathGridConst.h"
#include "engine/Vector.h"

struct XPathGridPos {
  int32_t cellX = 0;
  int32_t cellY = 0;
  engine::Vector3 cellPosition;  // the world centre of the cell
};

struct XPathGridResult {
  int32_t ret = XPathGridConst::PathResultNone;  // 0 queued, 1 searching, 2 found, -1 failed
  float pathDistance = 0.0f;                     // sum of the straight steps between the points
  std::vector<XPathGridPos> pathPoints;          // begin cell first, end cell last

  void SetPathGridRet(int32_t r) { ret = r; }
  bool IsPathGridResultOk() const { return ret == XPathGridConst::PathResultOk; }
  bool IsPathGridResultDone() const {
    return ret == XPathGridConst::PathResultOk || ret == XPathGridConst::PathResultError;
  }
};
