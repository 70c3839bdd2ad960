#pragma once
// Values the path grids share with the scripts: the cost of a blocked cell, the layer bits, and
// the result codes of a path request.

#include <cstdint>

class XPathGridConst {
 public:
  // Every cost below 0 blocks a cell; this is the one the authoring tools write.
  static inline float PathCellClosedVal = -1.0f;
  static inline uint32_t PathCellLayerNone = 0;
  static inline uint32_t PathCellLayerObstacle = 1;

  static constexpr int32_t PathResultError = -1;
  static constexpr int32_t PathResultNone = 0;
  static constexpr int32_t PathResultWorking = 1;
  static constexpr int32_t PathResultOk = 2;

  // Every obstacle bit is set in the layer. The search tests costs, not layers.
  static bool IsCellObstacle(uint32_t layer) {
    return (layer & PathCellLayerObstacle) == PathCellLayerObstacle;
  }
};
