/*
 * Runs an A* search over cells held in one array and turns the parent links it leaves into a list
 * of points. FindPath draws a new search id, and resetting a cell with that id readies it for this
 * search, so the grid need not be wiped in between. Cells then pass from untouched to queued to
 * used while their costs and parents are filled in, and ReadBack follows the parents from the end
 * cell to the begin cell. Cell state and the open queue are reused by every search, so two
 * searches on one grid must not overlap.
 */
#include "ai/XPathGridSearch.h"

#include <algorithm>
#include <cmath>

#include "ai/XPathGridMeta.h"
#include "foundation/XLog.h"

namespace {

// Neighbour order of the search: the four sides, then the four diagonals.
struct Step {
  int32_t dx, dy;
  bool diagonal;
};
// Reordering the entries can change which of several equally good paths comes out.
constexpr Step kSteps[8] = {{0, 1, false}, {1, 0, false}, {0, -1, false}, {-1, 0, false},
                            {1, 1, true},  {1, -1, true}, {-1, -1, true}, {-1, 1, true}};

constexpr int32_t kMaxId = 2147483645;

}  // namespace

// Coordinates start at 1, so both centre tables have one extra slot and leave [0] unused. With
// corner.x 10 and cell size 2, column 1 is centred at 11 and column 3 at 15. The queue gets one
// slot per cell, which is enough because a cell is queued at most once at a time.
XPathGridSearch::XPathGridSearch(int32_t cols, int32_t rows, float size, engine::Vector3 gridCorner)
    : gridCol(cols),
      gridRow(rows),
      cellSize(size),
      corner(gridCorner),
      gridCellCount(cols * rows),
      mCells(static_cast<size_t>(cols) * static_cast<size_t>(rows)),
      mCenterX(static_cast<size_t>(cols) + 1),
      mCenterZ(static_cast<size_t>(rows) + 1),
      mOpen(cols * rows) {
  for (int32_t x = 1; x <= cols; ++x) {
    mCenterX[static_cast<size_t>(x)] = corner.x + (static_cast<float>(x - 1) * cellSize + cellSize * 0.5f);
    for (int32_t y = 1; y <= rows; ++y) mCells[Index(x, y)].cellMeta.ResetCellClosed(x, y);
  }
  for (int32_t y = 1; y <= rows; ++y)
    mCenterZ[static_cast<size_t>(y)] = corner.z + (static_cast<float>(y - 1) * cellSize + cellSize * 0.5f);
}

// Asks the meta for each position in turn; a position without an entry keeps the closed state the
// constructor gave it.
std::unique_ptr<XPathGridSearch> XPathGridSearch::FromMeta(const XPathGridMeta& meta,
                                                           engine::Vector3 corner) {
  auto grid = std::make_unique<XPathGridSearch>(meta.gridCol, meta.gridRow, meta.cellSize, corner);
  for (int32_t x = 1; x <= meta.gridCol; ++x) {
    for (int32_t y = 1; y <= meta.gridRow; ++y) {
      if (const XPathGridCellMeta* entry = meta.FindCellMeta(x, y)) {
        XPathGridCellMeta copy = *entry;
        // The cell is the one at this position, whatever the entry's own fields say.
        copy.cellX = x;
        copy.cellY = y;
        grid->SetCell(copy);
      }
    }
  }
  return grid;
}

void XPathGridSearch::SetCell(const XPathGridCellMeta& entry) {
  if (!IsCellIndexValid(entry.cellX, entry.cellY)) return;
  XPathGridCell& cell = mCells[Index(entry.cellX, entry.cellY)];
  cell.cellMeta = entry;
  // Ids handed out start at 1, so a stamp of 0 matches no search.
  cell.cellWorkRef = 0;  // the blocked flag is set anew at the next touch
}

float XPathGridSearch::CalcHeuristic(engine::Vector3 pos1, engine::Vector3 pos2) {
  return std::abs(pos1.x - pos2.x) + std::abs(pos1.z - pos2.z);
}

int32_t XPathGridSearch::OnPathGridWorkRefNewId() {
  // The test comes before the increment: 2147483645 still yields 2147483646, and the call after
  // that restarts at 1, so the counter never overflows.
  if (stepWorkRefId > kMaxId) {
    XLog::LogError("XPathGrid step WorkRefId reach max | ", stepWorkRefId);
    stepWorkRefId = 0;
    // One walk per wrap: a stamp left by an old search must not pass for a new one's.
    for (XPathGridCell& cell : mCells) cell.cellWorkRef = 0;
  }
  return ++stepWorkRefId;
}

bool XPathGridSearch::FindPath(int32_t bx, int32_t by, int32_t ex, int32_t ey, XPathGridResult& result) {
  const int32_t workRef = OnPathGridWorkRefNewId();
  lastExpandCount = 0;

  XPathGridCell* begin = FindCell(bx, by);
  if (!begin) {
    XLog::LogError("cellBegin not find | ", bx, " | ", by);
    return false;
  }
  // The reset must come before the flag is read, since isInCloseList may still date from before
  // the cell was last set.
  begin->ResetPathGridCell(workRef);
  if (begin->isInCloseList) {
    XLog::LogError("cellBegin not open | ", bx, " | ", by);
    return false;
  }
  XPathGridCell* end = FindCell(ex, ey);
  if (!end) {
    XLog::LogError("cellEnd not find | ", ex, " | ", ey);
    return false;
  }
  end->ResetPathGridCell(workRef);
  if (end->isInCloseList) {
    XLog::LogError("cellEnd not open | ", ex, " | ", ey);
    return false;
  }

  const float endX = mCenterX[static_cast<size_t>(ex)];
  const float endZ = mCenterZ[static_cast<size_t>(ey)];
  const float sideCost = cellSize;
  const float diagonalCost = cellSize * std::sqrt(2.0f);

  mOpen.Clear();
  // The begin cell is alone in the queue, so its priority of 0 decides nothing.
  mOpen.Add(begin, 0.0f);
  begin->isInOpenList = true;

  int32_t expanded = 0;
  while (XPathGridCell* cell = mOpen.RemoveHead()) {
    // The end is tested when it leaves the queue, not when it is first reached, so a cheaper
    // parent can still replace its first one while it waits.
    if (cell == end) break;
    cell->isInOpenList = false;
    cell->isInUsedList = true;
    // A used cell is not queued again and the end is not counted, so a sound search on a 3 x 3
    // grid expands at most 8 cells; reaching 9 means the bookkeeping is broken.
    if (++expanded >= gridCellCount) {
      lastExpandCount = expanded;
      XLog::LogError("path grid find too much | ", bx, ",", by, " -> ", ex, ",", ey);
      return false;
    }
    if (mCancelled.load(std::memory_order_relaxed)) {
      mOpen.Clear();
      return false;
    }
    const int32_t x = cell->cellX();
    const int32_t y = cell->cellY();
    // A negative cost counts as 0, so no step can lower G. With cell size 1, a diagonal step out
    // of a cell of cost 3 adds about 4.41.
    const float leaveCost = cell->cellCost() > 0 ? cell->cellCost() : 0.0f;
    for (const Step& step : kSteps) {
      const int32_t nx = x + step.dx;
      const int32_t ny = y + step.dy;
      if (!IsCellIndexValid(nx, ny)) continue;
      XPathGridCell& next = mCells[Index(nx, ny)];
      next.ResetPathGridCell(workRef);
      // Used cells are final: a cheaper route found later does not reopen them.
      if (next.isInCloseList || next.isInUsedList) continue;
      float stepCost = step.diagonal ? diagonalCost : sideCost;
      if (leaveCost > 0) stepCost += leaveCost;
      const float g = cell->cellG + stepCost;
      if (next.isInOpenList && !(g < next.cellG)) continue;
      next.parentCell = cell;
      next.cellG = g;
      // For cell size 1 and an end one diagonal step away this gives 2, while the step itself
      // costs about 1.41.
      next.cellH = std::abs(mCenterX[static_cast<size_t>(nx)] - endX) +
                   std::abs(mCenterZ[static_cast<size_t>(ny)] - endZ);
      next.cellF = g + next.cellH;
      if (next.isInOpenList) {
        mOpen.UpdatePriority(&next, next.cellF);
      } else {
        mOpen.Add(&next, next.cellF);
        next.isInOpenList = true;
      }
    }
  }
  lastExpandCount = expanded;
  mOpen.Clear();

  // The loop also ends when the queue runs empty; an end cell without a parent then means it was
  // not reached.
  if (end->parentCell == nullptr) {
    XLog::LogError("path grid not find | ", bx, ",", by, " -> ", ex, ",", ey);
    return false;
  }
  return ReadBack(begin, end, bx, by, ex, ey, result);
}

// Collects the points from end to begin, adding up the distance between neighbours, then reverses
// them. The result is written only after the whole walk succeeds, so a broken chain leaves it as
// it was.
bool XPathGridSearch::ReadBack(XPathGridCell* begin, XPathGridCell* end, int32_t bx, int32_t by, int32_t ex,
                               int32_t ey, XPathGridResult& result) {
  std::vector<XPathGridPos> points;
  float distance = 0.0f;
  auto addPoint = [&](const XPathGridCell& cell) {
    XPathGridPos pos{cell.cellX(), cell.cellY(), CellCenter(cell.cellX(), cell.cellY())};
    if (!points.empty()) distance += (pos.cellPosition - points.back().cellPosition).magnitude();
    points.push_back(pos);
  };
  int32_t steps = 0;
  for (XPathGridCell* cell = end; cell != begin; cell = cell->parentCell) {
    if (cell->parentCell == nullptr) {
      XLog::LogError("impossible parentCell empty | ", bx, ",", by, " -> ", ex, ",", ey);
      return false;
    }
    // A path through all N cells has N - 1 links, so counting N of them proves the chain loops.
    if (++steps >= gridCellCount) {
      XLog::LogError(xlog_detail::Concat("wrong parentCell loop | ", bx, ",", by, " -> ", ex, ",", ey,
                                         " | 0/", gridCellCount));
      return false;
    }
    addPoint(*cell);
  }
  addPoint(*begin);
  std::reverse(points.begin(), points.end());
  result.pathPoints = std::move(points);
  result.pathDistance = distance;
  return true;
}
