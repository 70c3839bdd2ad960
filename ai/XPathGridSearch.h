#pragma once
// The cells and the A* search of one grid. Built once from the authored grid (sizes and cell
// costs are copied, so a search never reads the scene), then used by one runner at a time: the
// cells, the open queue and the search id belong to whoever runs the search.
//
// The search's rules are the grid's own, not a textbook's: the estimate is |dx| + |dz| between
// cell centres, a step costs the distance between centres (cellSize, or cellSize * sqrt(2) on a
// diagonal) plus the cost of the cell left when that is above 0, diagonal steps cut corners, the
// eight neighbours are visited in a fixed order, a queued cell moves only for a strictly lower G,
// and ties leave the queue in the order its heap moves give. Paths are therefore not always the
// shortest.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/XPathGridCell.h"
#include "ai/XPathGridResult.h"
#include "engine/Vector.h"
#include "foundation/XPriorityQueueFast.h"

class XPathGridMeta;

class XPathGridSearch {
 public:
  // Every cell blocked; SetCell opens them. cols and rows must be above 0.
  XPathGridSearch(int32_t cols, int32_t rows, float cellSize, engine::Vector3 corner);
  XPathGridSearch(const XPathGridSearch&) = delete;
  XPathGridSearch& operator=(const XPathGridSearch&) = delete;

  // The grid of an authored meta: its size, cell size and entries (a position without one blocked).
  static std::unique_ptr<XPathGridSearch> FromMeta(const XPathGridMeta& meta, engine::Vector3 corner);

  // Puts a copy of the entry at its position; entries outside the grid are ignored.
  void SetCell(const XPathGridCellMeta& entry);

  bool IsCellIndexValid(int32_t x, int32_t y) const {
    return x >= 1 && x <= gridCol && y >= 1 && y <= gridRow;
  }
  XPathGridCell* FindCell(int32_t x, int32_t y) {
    return IsCellIndexValid(x, y) ? &mCells[Index(x, y)] : nullptr;
  }
  engine::Vector3 CellCenter(int32_t x, int32_t y) const {
    return {mCenterX[static_cast<size_t>(x)], corner.y, mCenterZ[static_cast<size_t>(y)]};
  }
  static float CalcHeuristic(engine::Vector3 pos1, engine::Vector3 pos2);

  // The next search id; past 2147483645 the error "XPathGrid step WorkRefId reach max | {id}" and
  // a restart at 1, with every cell's stamp cleared so no cell passes for one of the new searches.
  int32_t OnPathGridWorkRefNewId();

  // One search from (bx, by) to (ex, ey), both inside the grid. On success the path (begin first)
  // and its length are written into `result`; on failure an error line says why and `result` is
  // left alone.
  bool FindPath(int32_t bx, int32_t by, int32_t ex, int32_t ey, XPathGridResult& result);

  // Any thread: the running search (and every later one) gives up at its next expansion.
  void Cancel() { mCancelled.store(true, std::memory_order_relaxed); }

  const int32_t gridCol;
  const int32_t gridRow;
  const float cellSize;
  const engine::Vector3 corner;
  const int32_t gridCellCount;
  int32_t stepWorkRefId = 0;
  int64_t lastExpandCount = 0;  // cells expanded by the last search

  // Bytes held per cell (cells and the open queue's slots).
  static constexpr size_t kBytesPerCell = sizeof(XPathGridCell) + sizeof(float) + sizeof(void*);

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(x - 1) * static_cast<size_t>(gridRow) + static_cast<size_t>(y - 1);
  }
  bool ReadBack(XPathGridCell* begin, XPathGridCell* end, int32_t bx, int32_t by, int32_t ex, int32_t ey,
                XPathGridResult& result);

  std::vector<XPathGridCell> mCells;  // cell (x, y) at [(x - 1) * gridRow + (y - 1)]
  std::vector<float> mCenterX;        // centre of column x at [x]
  std::vector<float> mCenterZ;        // centre of row y at [y]
  XPriorityQueueFast<XPathGridCell> mOpen;
  std::atomic<bool> mCancelled{false};
};
