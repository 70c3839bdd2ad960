// A grid tag's shared data: requests queued, taken first in first out and answered in batches;
// refused grids; and the lock scope seen from the main thread while a worker searches.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ai/tests/path_grid_fixture.h"

namespace {

using pathgrid_test::Author;

struct PathGridData : pathgrid_test::PathGridWorld {
  std::shared_ptr<XPathGridSafeData> Data(int32_t cols, int32_t rows,
                                          const std::vector<std::pair<int32_t, int32_t>>& blocked = {}) {
    auto* meta = engine::GameObject::Create("meta")->AddComponent<XPathGridMeta>();
    Author(*meta, cols, rows, 1.0f, blocked);
    auto data = XSafeDataDict<XPathGridSafeData>::GetInstance("data");
    EXPECT_TRUE(data->InitSafePathGrid(*meta, {}));
    return data;
  }
  static int32_t Ret(XPathGridSafeData& data, int32_t id) {
    auto result = data.FindPathGridResult(id);
    return result ? result->ret : -99;
  }
};

TEST_F(PathGridData, BatchesEndAfterTheirFoundPathsFailuresUncounted) {
  auto data = Data(4, 4, {{4, 4}});
  const int32_t failing = data->OnPathGridAgentInsert(1, 1, 4, 4);  // blocked end
  const int32_t first = data->OnPathGridAgentInsert(1, 1, 3, 3);
  const int32_t second = data->OnPathGridAgentInsert(3, 3, 1, 1);
  const int32_t third = data->OnPathGridAgentInsert(1, 1, 0, 2);  // outside: fails without a line
  EXPECT_EQ(std::vector<int32_t>({failing, first, second, third}), std::vector<int32_t>({1, 2, 3, 4}));
  EXPECT_EQ(Ret(*data, first), 0);

  engine::LogCapture log;
  ASSERT_TRUE(data->UpdateGridPathFinding(1));
  EXPECT_EQ(Ret(*data, failing), -1);
  EXPECT_EQ(Ret(*data, first), 2);
  EXPECT_EQ(Ret(*data, second), 0);  // waits for the next batch
  EXPECT_EQ(data->GetWaitAgentsCount(), 2);
  EXPECT_EQ(log.Texts(engine::LogType::Error), std::vector<std::string>({"cellEnd not open | 4 | 4"}));

  ASSERT_TRUE(data->UpdateGridPathFinding(1));
  EXPECT_EQ(Ret(*data, second), 2);
  ASSERT_TRUE(data->UpdateGridPathFinding(0));
  EXPECT_EQ(Ret(*data, third), -1);
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);

  // Done results are taken once; a waiting one is not handed out.
  auto taken = data->TakeDonePathGridResult(first);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->pathPoints.size(), 3u);
  EXPECT_FALSE(data->TakeDonePathGridResult(first));
  const int32_t waiting = data->OnPathGridAgentInsert(1, 1, 2, 2);
  EXPECT_FALSE(data->TakeDonePathGridResult(waiting));
}

TEST_F(PathGridData, ARemovedRequestIsSkippedAndAnUnlimitedBatchTakesAll) {
  auto data = Data(3, 3);
  const int32_t gone = data->OnPathGridAgentInsert(1, 1, 3, 3);
  const int32_t kept = data->OnPathGridAgentInsert(1, 1, 3, 1);
  EXPECT_TRUE(data->OnPathGridAgentRemove(gone));
  EXPECT_FALSE(data->RemovePathGridResult(gone));
  ASSERT_TRUE(data->UpdateGridPathFinding(0));
  EXPECT_FALSE(data->FindPathGridResult(gone));
  EXPECT_EQ(Ret(*data, kept), 2);
  EXPECT_EQ(data->GetWaitAgentsCount(), 0);
}

TEST_F(PathGridData, ClearingStartsTheIdsAnewAndDropsTheGrid) {
  auto data = Data(3, 3);
  data->OnPathGridAgentInsert(1, 1, 3, 3);
  data->Clear();
  EXPECT_FALSE(data->HasPathGrid());
  EXPECT_EQ(data->GetWaitAgentsCount(), 0);
  const int32_t id = data->OnPathGridAgentInsert(1, 1, 3, 3);
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(data->UpdateGridPathFinding(0));
  EXPECT_EQ(Ret(*data, id), -1);  // no grid: failed, no line
}

TEST_F(PathGridData, GridsThatCannotBeSearchedAreRefused) {
  struct Case {
    int32_t cols, rows;
    bool duplicate;
    const char* error;
  };
  const int32_t cap = XPathGridSafeData::gridCellCountMax;
  XPathGridSafeData::gridCellCountMax = 100;
  for (const Case& c : {Case{0, 5, false, "Init PathGrid size wrong | 5 | 0"},
                        Case{5, -1, false, "Init PathGrid size wrong | -1 | 5"},
                        Case{11, 10, false, "Init PathGrid size wrong | 10 | 11"},
                        Case{3, 3, true, "cellMetas key duplicate | 4294967297"}}) {
    auto* meta = engine::GameObject::Create("meta")->AddComponent<XPathGridMeta>();
    Author(*meta, c.cols > 0 && c.rows > 0 && c.cols * c.rows <= 100 ? c.cols : 1, 1, 1.0f);
    meta->gridCol = c.cols;
    meta->gridRow = c.rows;
    if (c.duplicate) meta->cellMetas.push_back(meta->cellMetas[0]);
    engine::LogCapture log;
    XPathGridSafeData data;
    EXPECT_FALSE(data.InitSafePathGrid(*meta, {})) << c.error;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.error)) << c.error;
    EXPECT_FALSE(data.HasPathGrid());
  }
  XPathGridSafeData::gridCellCountMax = cap;
}

// A worker searches a large grid whose end is walled in; meanwhile the main thread polls, queues
// and removes requests without waiting for the search.
TEST_F(PathGridData, PollsNeverWaitForASearch) {
  auto data = Data(512, 512, {{511, 512}, {512, 511}, {511, 511}});
  const int32_t slow = data->OnPathGridAgentInsert(1, 1, 512, 512);
  std::atomic<bool> done{false};
  std::thread runner([&] {
    data->UpdateGridPathFinding(0);
    done = true;
  });
  while (Ret(*data, slow) == 0) std::this_thread::yield();
  int pollsDuringSearch = 0;
  while (!done) {
    const int32_t extra = data->OnPathGridAgentInsert(2, 2, 3, 3);
    const bool searching = Ret(*data, slow) == 1;
    data->RemovePathGridResult(extra);
    if (searching && !done) ++pollsDuringSearch;
  }
  runner.join();
  EXPECT_GT(pollsDuringSearch, 0);
  EXPECT_EQ(Ret(*data, slow), -1);
}

TEST_F(PathGridData, ClearingDuringASearchEndsItWithoutFreeingItsCells) {
  auto data = Data(256, 256, {{255, 256}, {256, 255}, {255, 255}});
  const int32_t slow = data->OnPathGridAgentInsert(1, 1, 256, 256);
  data->OnPathGridAgentInsert(1, 1, 2, 2);
  std::thread runner([&] { data->UpdateGridPathFinding(0); });
  while (Ret(*data, slow) == 0) std::this_thread::yield();
  // One runner at a time: while the slow search still works, a second runner is refused. (On a
  // loaded machine the search may end first; then the second runner may go.)
  const bool second = data->UpdateGridPathFinding(0);
  if (Ret(*data, slow) == 1) {
    EXPECT_FALSE(second);
  }
  data->Destroy();
  runner.join();
  EXPECT_FALSE(data->FindPathGridResult(slow));
  EXPECT_EQ(data->GetWaitAgentsCount(), 0);
}

}  // namespace
