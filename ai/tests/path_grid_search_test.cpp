// The grid search by its own rules: the golden paths its estimate, costs, neighbour order and
// queue give, its error lines, the search-id restart, and random grids against a textbook A*.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ai/XPathGridSearch.h"
#include "ai/tests/TextbookAStar.h"
#include "engine/Log.h"

namespace {

// An open grid of cols x rows with the given extra costs (x, y, cost).
std::unique_ptr<XPathGridSearch> OpenGrid(int32_t cols, int32_t rows, float size,
                                          std::vector<XPathGridCellMeta> costs = {}) {
  auto grid = std::make_unique<XPathGridSearch>(cols, rows, size, engine::Vector3{});
  for (int32_t x = 1; x <= cols; ++x)
    for (int32_t y = 1; y <= rows; ++y) {
      XPathGridCellMeta cell;
      cell.ResetCellClosed(x, y);
      cell.cellCost = 0;
      grid->SetCell(cell);
    }
  for (XPathGridCellMeta cell : costs) {
    cell.cellKey = XPathGridCellMeta::MakeCellKey(cell.cellX, cell.cellY);
    grid->SetCell(cell);
  }
  return grid;
}

std::string Cells(const XPathGridResult& result) {
  std::string out;
  for (const XPathGridPos& p : result.pathPoints)
    out += "(" + std::to_string(p.cellX) + "," + std::to_string(p.cellY) + ")";
  return out;
}

TEST(PathGridSearch, GoldenPaths) {
  {  // 3 x 3: the diagonal
    auto grid = OpenGrid(3, 3, 5.0f);
    XPathGridResult result;
    ASSERT_TRUE(grid->FindPath(1, 1, 3, 3, result));
    EXPECT_EQ(Cells(result), "(1,1)(2,2)(3,3)");
    EXPECT_NEAR(result.pathDistance, 2 * 5 * std::sqrt(2.0), 1e-4);
    EXPECT_FLOAT_EQ(result.pathPoints[1].cellPosition.x, 7.5f);  // corner + 1.5 cells
    EXPECT_FLOAT_EQ(result.pathPoints[1].cellPosition.z, 7.5f);
  }
  {  // 3 x 2 with (2, 1) costing 10: the end is first queued through (2, 1), then re-parented
    auto grid = OpenGrid(3, 2, 5.0f, {{0, 2, 1, 10.0f, 0}});
    XPathGridResult result;
    ASSERT_TRUE(grid->FindPath(1, 1, 3, 1, result));
    EXPECT_EQ(Cells(result), "(1,1)(2,2)(3,1)");
    EXPECT_NEAR(result.pathDistance, 14.142, 1e-3);
  }
  {  // corners are cut: a diagonal between two blocked side cells
    auto grid = OpenGrid(2, 2, 1.0f, {{0, 2, 1, -1.0f, 0}, {0, 1, 2, -1.0f, 0}});
    XPathGridResult result;
    ASSERT_TRUE(grid->FindPath(1, 1, 2, 2, result));
    EXPECT_EQ(Cells(result), "(1,1)(2,2)");
  }
  {  // the corner is the grid's origin and the cells' height
    XPathGridSearch grid(2, 1, 2.0f, {100.0f, 3.0f, -50.0f});
    grid.SetCell({0, 1, 1, 0.0f, 0});
    grid.SetCell({0, 2, 1, 0.0f, 0});
    XPathGridResult result;
    ASSERT_TRUE(grid.FindPath(1, 1, 2, 1, result));
    EXPECT_FLOAT_EQ(result.pathPoints[1].cellPosition.x, 103.0f);
    EXPECT_FLOAT_EQ(result.pathPoints[1].cellPosition.y, 3.0f);
    EXPECT_FLOAT_EQ(result.pathPoints[1].cellPosition.z, -49.0f);
    EXPECT_FLOAT_EQ(result.pathDistance, 2.0f);
  }
}

TEST(PathGridSearch, FailuresSayWhy) {
  struct Case {
    int32_t bx, by, ex, ey;
    const char* error;
  };
  // Blocked: (2, 2) authored closed, (3, 1) never authored; (3, 3) walled in.
  auto grid = OpenGrid(4, 3, 1.0f, {{0, 2, 2, -1.0f, 0}, {0, 3, 2, -1.0f, 0}, {0, 4, 2, -1.0f, 0}});
  grid->SetCell({XPathGridCellMeta::MakeCellKey(3, 1), 3, 1, -1.0f, 0});
  for (const Case& c :
       {Case{2, 2, 1, 1, "cellBegin not open | 2 | 2"}, Case{1, 1, 3, 1, "cellEnd not open | 3 | 1"},
        Case{1, 1, 5, 1, "cellEnd not find | 5 | 1"}, Case{0, 1, 1, 1, "cellBegin not find | 0 | 1"},
        Case{1, 1, 1, 1, "path grid not find | 1,1 -> 1,1"},
        Case{1, 1, 4, 1, "path grid not find | 1,1 -> 4,1"}}) {
    engine::LogCapture log;
    XPathGridResult result;
    EXPECT_FALSE(grid->FindPath(c.bx, c.by, c.ex, c.ey, result)) << c.error;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.error)) << c.error;
    EXPECT_TRUE(result.pathPoints.empty());
  }
  // (4, 1) is cut off only through the wall; the grid still serves a reachable request after.
  XPathGridResult result;
  EXPECT_TRUE(grid->FindPath(1, 1, 1, 3, result));
}

TEST(PathGridSearch, TheSearchIdRestartsAtOneWithEveryStampCleared) {
  auto grid = OpenGrid(3, 3, 1.0f);
  XPathGridResult first;
  grid->stepWorkRefId = 0;
  ASSERT_TRUE(grid->FindPath(1, 1, 3, 3, first));  // search 1 leaves its flags on the cells it touched
  grid->stepWorkRefId = 2147483646;
  engine::LogCapture log;
  // Search 1 again, the other way: a cell still stamped 1 would keep the old search's flags (the
  // old begin passes for expanded, so the new end is never reached).
  XPathGridResult back;
  ASSERT_TRUE(grid->FindPath(3, 3, 1, 1, back));
  EXPECT_EQ(grid->stepWorkRefId, 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XPathGrid step WorkRefId reach max | 2147483646"));
  EXPECT_EQ(Cells(back), "(3,3)(2,2)(1,1)");
}

TEST(PathGridSearch, CancelledSearchesGiveUp) {
  auto grid = OpenGrid(8, 8, 1.0f);
  grid->Cancel();
  XPathGridResult result;
  EXPECT_FALSE(grid->FindPath(1, 1, 8, 8, result));
}

// Random grids, begin != end: the same reachability as the textbook search, paths that are valid
// walks of open cells, and never cheaper than the cheapest.
TEST(PathGridSearch, RandomGridsAgainstATextbookSearch) {
  std::mt19937 random(20240611);
  engine::LogCapture quiet;  // failed searches log; the checks are below
  int found = 0, longer = 0;
  for (int round = 0; round < 400; ++round) {
    textbook::Grid ref;
    ref.cols = std::uniform_int_distribution<int32_t>(1, 24)(random);
    ref.rows = std::uniform_int_distribution<int32_t>(2, 24)(random);
    ref.cellSize = std::uniform_real_distribution<float>(0.5f, 6.0f)(random);
    const float blocked = std::uniform_real_distribution<float>(0.0f, 0.45f)(random);
    const bool costly = round % 2 == 1;
    ref.cost.resize(static_cast<size_t>(ref.cols) * ref.rows);
    XPathGridSearch grid(ref.cols, ref.rows, ref.cellSize, {});
    for (int32_t x = 1; x <= ref.cols; ++x)
      for (int32_t y = 1; y <= ref.rows; ++y) {
        float cost = std::uniform_real_distribution<float>(0, 1)(random) < blocked ? -1.0f : 0.0f;
        if (cost == 0 && costly && random() % 3 == 0)
          cost = std::uniform_real_distribution<float>(0.1f, 12.0f)(random);
        ref.cost[ref.Index(x, y)] = cost;
        grid.SetCell({XPathGridCellMeta::MakeCellKey(x, y), x, y, cost, 0});
      }
    textbook::Search reference(ref);
    for (int query = 0; query < 10; ++query) {
      const int32_t bx = std::uniform_int_distribution<int32_t>(1, ref.cols)(random);
      const int32_t by = std::uniform_int_distribution<int32_t>(1, ref.rows)(random);
      int32_t ex, ey;
      do {
        ex = std::uniform_int_distribution<int32_t>(1, ref.cols)(random);
        ey = std::uniform_int_distribution<int32_t>(1, ref.rows)(random);
      } while (ex == bx && ey == by);
      const textbook::Result best = reference.Find(bx, by, ex, ey);
      XPathGridResult result;
      const bool ok = grid.FindPath(bx, by, ex, ey, result);
      ASSERT_EQ(ok, best.found) << "round " << round << " query " << query;
      if (!ok) continue;
      ++found;
      const auto& path = result.pathPoints;
      ASSERT_GE(path.size(), 2u);
      EXPECT_EQ(path.front().cellX, bx);
      EXPECT_EQ(path.front().cellY, by);
      EXPECT_EQ(path.back().cellX, ex);
      EXPECT_EQ(path.back().cellY, ey);
      float cost = 0, distance = 0;
      for (size_t i = 1; i < path.size(); ++i) {
        const XPathGridPos& a = path[i - 1];
        const XPathGridPos& b = path[i];
        const int32_t dx = std::abs(b.cellX - a.cellX), dy = std::abs(b.cellY - a.cellY);
        ASSERT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0) << "not a neighbour step";
        ASSERT_TRUE(ref.Open(b.cellX, b.cellY)) << "through a blocked cell";
        cost += ref.StepCost(a.cellX, a.cellY, dx + dy == 2);
        distance += (b.cellPosition - a.cellPosition).magnitude();
      }
      EXPECT_GE(cost, best.cost * (1 - 1e-5f) - 1e-4f);
      EXPECT_NEAR(result.pathDistance, distance, 1e-3f * distance + 1e-4f);
      if (cost > best.cost * (1 + 1e-5f) + 1e-4f) ++longer;
    }
  }
  EXPECT_GT(found, 1000);
  EXPECT_GT(longer, 0);  // the estimate overshoots on diagonals, so some paths are not the cheapest
}

}  // namespace
