#pragma once
// The share of a straight stretch already walked, as the waypoint worker and the linear mover
// read it: time spent over the stretch's duration. A stretch of no length at speed 0 has no
// defined share (0/0); it counts as done, as any stretch of no length is on its first frame. A
// share the division leaves undefined otherwise (a duration the scripts made NaN) counts as not
// begun, so no NaN ever becomes a position.

#include <cmath>

inline float XMoveLegFactor(float pastTime, float leftTime, float totalLength) {
  const float factor = pastTime / leftTime;
  if (!std::isnan(factor)) return factor;
  return totalLength == 0.0f ? 1.0f : 0.0f;
}
