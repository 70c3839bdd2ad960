#pragma once
// The search's working cell, one per grid position, reused by every search of the grid. Its
// search fields are valid only for the search whose id it carries; a cell is reset when a search
// with another id first touches it.

#include <cstdint>

#include "ai/XPathGridMeta.h"
#include "foundation/XPriorityQueueFast.h"

class XPathGridCell : public XPriorityQueueFastNode {
 public:
  XPathGridCellMeta cellMeta;  // a copy of the authored entry (a made blocked one when none)
  XPathGridCell* parentCell = nullptr;
  float cellG = 0.0f;  // cost from the begin cell
  float cellH = 0.0f;  // estimate to the end cell
  float cellF = 0.0f;  // G + H, the queue priority
  int32_t cellWorkRef = 0;
  bool isInCloseList = false;  // blocked
  bool isInOpenList = false;   // queued
  bool isInUsedList = false;   // taken from the queue and expanded

  int32_t cellX() const { return cellMeta.cellX; }
  int32_t cellY() const { return cellMeta.cellY; }
  float cellCost() const { return cellMeta.cellCost; }

  // False when the cell already belongs to this search; otherwise clears it for the search.
  bool ResetPathGridCell(int32_t workRef) {
    if (workRef == cellWorkRef) return false;
    parentCell = nullptr;
    cellG = cellH = cellF = 0.0f;
    isInOpenList = false;
    isInUsedList = false;
    isInCloseList = cellMeta.cellCost < 0;
    cellWorkRef = workRef;
    return true;
  }
};
