#pragma once
// XAreaMaskMeta: the gray masks of an area mask, one 4-vector per area group, empty at first.
// The scripts size the list to the number of groups and set each group's entry; the UI area
// mask and the sprite area mask hand it to their materials. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Vector.h"

class XAreaMaskMeta {
 public:
  // Most groups one record may be sized to: a script asking for more gets an error and the list
  // is left as it was, rather than growing without bound.
  static inline int32_t gMaxMasksGroup = 4096;

  std::vector<engine::Vector4> grayMasks;

  // Entry index becomes the four values as floats; an index outside the list changes nothing.
  void SetGrayMasks(int32_t index, uint32_t maskR, uint32_t maskG, uint32_t maskB, uint32_t maskA);
  // Cuts the list to newCnt (never below empty) or appends (0, 0, k + 1, 0) for each new
  // position k; existing entries keep their values.
  void RebuildMasksGroup(int32_t newCnt);
};
