/*
 * Overwrites or resizes a list of 4-float masks; a slot must exist through the resize before its
 * values can be set.
 */
#include "ui/XAreaMaskMeta.h"

#include <algorithm>

#include "foundation/XLog.h"

void XAreaMaskMeta::SetGrayMasks(int32_t index, uint32_t maskR, uint32_t maskG, uint32_t maskB, uint32_t maskA) {
  if (index < 0 || static_cast<size_t>(index) >= grayMasks.size()) return;
  grayMasks[static_cast<size_t>(index)] = {static_cast<float>(maskR), static_cast<float>(maskG),
                                           static_cast<float>(maskB), static_cast<float>(maskA)};
}

void XAreaMaskMeta::RebuildMasksGroup(int32_t newCnt) {
  if (newCnt > gMaxMasksGroup) {
    XLog::LogError("XAreaMaskMeta masks group count is past the cap | ", newCnt, " > ", gMaxMasksGroup);
    return;
  }
  // A negative count is raised to 0 first, since casting it straight to size_t would give a huge
  // size.
  const size_t count = static_cast<size_t>(std::max(newCnt, 0));
  if (count < grayMasks.size()) {
    grayMasks.resize(count);
    return;
  }
  grayMasks.reserve(count);
  // Growing from 2 entries to 4 appends (0, 0, 3, 0) and (0, 0, 4, 0).
  for (size_t k = grayMasks.size(); k < count; ++k) grayMasks.push_back({0, 0, static_cast<float>(k + 1), 0});
}
