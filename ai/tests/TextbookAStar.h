#pragma once
// A plain textbook A* over the same grids, moves and step costs as the path grid's search
// (8 neighbours, corners cut, a step costs cellSize or cellSize * sqrt(2) plus the cost of the
// cell left when above 0), with std::priority_queue, lazy deletion and the octile estimate, so its
// paths are the cheapest. The reference of the tests and benchmarks.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace textbook {

struct Grid {
  int32_t cols = 0;
  int32_t rows = 0;
  float cellSize = 5.0f;
  std::vector<float> cost;  // cell (x, y), 1-based, at [(x - 1) * rows + (y - 1)]; below 0 blocked

  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(x - 1) * rows + static_cast<size_t>(y - 1);
  }
  bool Inside(int32_t x, int32_t y) const { return x >= 1 && x <= cols && y >= 1 && y <= rows; }
  bool Open(int32_t x, int32_t y) const { return Inside(x, y) && cost[Index(x, y)] >= 0; }
  // The cost of one step from (x, y) to a neighbour.
  float StepCost(int32_t x, int32_t y, bool diagonal) const {
    float step = diagonal ? cellSize * std::sqrt(2.0f) : cellSize;
    const float leave = cost[Index(x, y)];
    return leave > 0 ? step + leave : step;
  }
};

struct Result {
  bool found = false;
  float cost = 0.0f;
  int64_t expanded = 0;
};

class Search {
 public:
  explicit Search(const Grid& grid)
      : mGrid(grid), mG(grid.cost.size()), mStamp(grid.cost.size(), 0), mClosed(grid.cost.size(), 0) {}

  Result Find(int32_t bx, int32_t by, int32_t ex, int32_t ey) {
    Result result;
    if (!mGrid.Open(bx, by) || !mGrid.Open(ex, ey)) return result;
    ++mRun;
    const float side = mGrid.cellSize;
    const float diagonal = mGrid.cellSize * std::sqrt(2.0f);
    auto estimate = [&](int32_t x, int32_t y) {
      const float dx = static_cast<float>(std::abs(x - ex));
      const float dy = static_cast<float>(std::abs(y - ey));
      return side * (std::max(dx, dy) - std::min(dx, dy)) + diagonal * std::min(dx, dy);
    };
    using Entry = std::pair<float, int32_t>;  // f, cell index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const size_t begin = mGrid.Index(bx, by);
    const size_t end = mGrid.Index(ex, ey);
    Touch(begin);
    mG[begin] = 0.0f;
    open.push({estimate(bx, by), static_cast<int32_t>(begin)});
    static constexpr int32_t kMoves[8][2] = {{0, 1}, {1, 0},  {0, -1},  {-1, 0},
                                             {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    while (!open.empty()) {
      auto [f, index] = open.top();
      open.pop();
      const size_t cell = static_cast<size_t>(index);
      if (mClosed[cell] == mRun) continue;  // a stale entry
      mClosed[cell] = mRun;
      if (cell == end) {
        result.found = true;
        result.cost = mG[cell];
        return result;
      }
      ++result.expanded;
      const int32_t x = static_cast<int32_t>(cell / mGrid.rows) + 1;
      const int32_t y = static_cast<int32_t>(cell % mGrid.rows) + 1;
      for (int i = 0; i < 8; ++i) {
        const int32_t nx = x + kMoves[i][0];
        const int32_t ny = y + kMoves[i][1];
        if (!mGrid.Open(nx, ny)) continue;
        const size_t next = mGrid.Index(nx, ny);
        Touch(next);
        if (mClosed[next] == mRun) continue;
        const float g = mG[cell] + mGrid.StepCost(x, y, i >= 4);
        if (g < mG[next]) {
          mG[next] = g;
          open.push({g + estimate(nx, ny), static_cast<int32_t>(next)});
        }
      }
    }
    return result;
  }

  static constexpr size_t kBytesPerCell = sizeof(float) + 2 * sizeof(uint32_t);

 private:
  void Touch(size_t cell) {
    if (mStamp[cell] == mRun) return;
    mStamp[cell] = mRun;
    mG[cell] = std::numeric_limits<float>::infinity();
  }

  const Grid& mGrid;
  std::vector<float> mG;
  std::vector<uint32_t> mStamp;
  std::vector<uint32_t> mClosed;
  uint32_t mRun = 0;
};

}  // namespace textbook
