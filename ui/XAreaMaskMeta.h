#pragma once
// XAreaMaskMeta: the gray masks of an area mask, one 4-vector each, empty at first. The map
// gives it its operations; the UI area mask reads the list into its material.

#include <vector>

#include "engine/Vector.h"

class XAreaMaskMeta {
 public:
  std::vector<engine::Vector4> grayMasks;
};
