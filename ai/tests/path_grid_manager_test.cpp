// The path grid manager and its agents in a running world: requests answered by the worker or
// by the frame routine, cancelled and repeated requests, disabled agents, worker errors, one
// runner at a time, random cells, and the manager going away while its worker searches.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "ai/tests/path_grid_fixture.h"
#include "core/thread/XThreadManager.h"
#include "foundation/XMath.h"

namespace {

using pathgrid_test::Author;

struct PathGridManagerTest : pathgrid_test::PathGridWorld {
  XPathGridManager* Open(const std::string& tag, int32_t threadCount, int32_t cols = 6, int32_t rows = 6) {
    return MakeGrid(tag, threadCount, [&](XPathGridMeta& meta) { Author(meta, cols, rows, 1.0f); });
  }
};

TEST_F(PathGridManagerTest, AWorkerAnswersTheAgentOnce) {
  XPathGridManager* manager = Open("worker", 1);
  ASSERT_TRUE(manager->isActiveAndEnabled());
  XPathGridAgent* agent = MakeAgent(manager);
  agent->cellPathIndex = 4;
  agent->PathGridRequest(1, 1, 6, 6);
  EXPECT_TRUE(agent->IsPathGridAgentRegisted());
  EXPECT_EQ(agent->cellPathIndex, -1);
  ASSERT_TRUE(StepUntil([&] { return Codes() == "2"; }));
  EXPECT_EQ(agent->pathGridAgentId, -1);
  EXPECT_EQ(agent->pathResultRet, 2);
  ASSERT_TRUE(agent->pathResultPoints);
  EXPECT_EQ(agent->pathResultPoints->size(), 6u);
  EXPECT_NEAR(agent->pathResultDistance, 5 * std::sqrt(2.0f), 1e-4);
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Codes(), "2");
  EXPECT_EQ(manager->GetPathGridThreadMgr()->GetWorkThreadsCount(), 1);  // the worker keeps waiting

  // Negative arguments keep the stored cells; a blocked-off request fails with -1.
  agent->PathGridRequest(-1, -1, 0, 3);
  EXPECT_EQ(agent->cellBeginX, 1);
  EXPECT_EQ(agent->cellEndX, 0);
  EXPECT_EQ(agent->cellEndY, 3);
  ASSERT_TRUE(StepUntil([&] { return Codes() == "2,-1"; }));
  EXPECT_FALSE(agent->pathResultPoints && !agent->pathResultPoints->empty());
}

TEST_F(PathGridManagerTest, TheFrameRoutineRunsItsFirstBatchOneStepAfterTheRequest) {
  XPathGridManager* manager = Open("frames", 0);
  manager->runtimeStep = 0.5f;
  XPathGridAgent* agent = MakeAgent(manager);
  agent->PathGridRequest(1, 1, 3, 3);
  auto data = manager->GetPathGridSafeData();
  const int32_t id = agent->pathGridAgentId;
  world.Step(0.25);  // the routine starts late in this frame, at 0.25 s
  EXPECT_TRUE(manager->IsFrameRoutineRunning());
  world.Step(0.25);
  EXPECT_EQ(data->FindPathGridResult(id)->ret, 0);
  world.Step(0.25);  // 0.75 s: the batch runs on the main thread, after the agents' updates
  EXPECT_EQ(data->FindPathGridResult(id)->ret, 2);
  EXPECT_EQ(Codes(), "");
  world.Step(0.25);
  EXPECT_EQ(Codes(), "2");
  EXPECT_FALSE(data->FindPathGridResult(id));
  EXPECT_TRUE(manager->IsFrameRoutineRunning());  // it goes on with an empty queue
}

TEST_F(PathGridManagerTest, ANewRequestCancelsTheLiveOne) {
  XPathGridManager* manager = Open("again", 0);
  XPathGridAgent* agent = MakeAgent(manager);
  agent->PathGridRequest(1, 1, 6, 6);
  const int32_t first = agent->pathGridAgentId;
  agent->PathGridRequest(-1, -1, 2, 1);
  EXPECT_NE(agent->pathGridAgentId, first);
  EXPECT_FALSE(manager->GetPathGridSafeData()->FindPathGridResult(first));
  ASSERT_TRUE(StepUntil([&] { return !Codes().empty(); }));
  world.StepFrames(5, 0.02);
  EXPECT_EQ(Codes(), "2");
  EXPECT_EQ(agent->pathResultPoints->back().cellX, 2);
}

TEST_F(PathGridManagerTest, ADisabledAgentIsNeverCalled) {
  XPathGridManager* manager = Open("disabled", 0);
  XPathGridAgent* agent = MakeAgent(manager);
  XPathGridAgent* other = MakeAgent(manager, "other");
  agent->PathGridRequest(1, 1, 6, 6);
  other->PathGridRequest(1, 1, 2, 2);
  const int32_t id = agent->pathGridAgentId;
  agent->set_enabled(false);
  EXPECT_EQ(agent->pathGridAgentId, -1);
  ASSERT_TRUE(StepUntil([&] { return Codes() == "2"; }));  // only the other one
  EXPECT_FALSE(manager->GetPathGridSafeData()->FindPathGridResult(id));
  agent->set_enabled(true);
  world.StepFrames(5, 0.02);
  EXPECT_EQ(Codes(), "2");

  // A finished request waits while its manager is disabled.
  other->PathGridRequest(-1, -1, 3, 3);
  manager->OnPathGridAgentUpdate(other);
  manager->GetPathGridSafeData()->UpdateGridPathFinding(0);
  manager->set_enabled(false);
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Codes(), "2");
  manager->set_enabled(true);
  world.Step(0.02);
  EXPECT_EQ(Codes(), "2,2");
}

TEST_F(PathGridManagerTest, TheTenthWorkerErrorStopsItAndTheNextFrameStartsANewOne) {
  XPathGridThread::SetBatchProbe(
      [](const std::string& tag) { throw std::runtime_error("grid broke " + tag); });
  engine::LogCapture log;
  engine::GameObject::Create("Zelmora")->AddComponent<XThreadManager>();  // runs the owner's events
  XPathGridManager* manager = Open("faulty", 1);
  XPathGridAgent* agent = MakeAgent(manager);
  agent->PathGridRequest(1, 1, 4, 4);
  ASSERT_TRUE(
      StepUntil([&] { return log.Contains(engine::LogType::Error, "[ThreadError] thread error max = 10"); }));
  int warnings = 0;  // before the owner's error line: a new worker may already be failing again
  for (const engine::LogCapture::Line& line : log.Lines()) {
    if (line.text == "[ThreadError] thread error max = 10") break;
    warnings += line.type == engine::LogType::Warning && line.text == "grid broke faulty | faulty";
  }
  EXPECT_EQ(warnings, 10);
  XPathGridThread::SetBatchProbe(nullptr);
  ASSERT_TRUE(StepUntil([&] { return Codes() == "2"; }));  // a new worker answered
}

TEST_F(PathGridManagerTest, SwitchingTheRunnerStopsTheOldOneFirst) {
  XPathGridManager* manager = Open("switch", 1, 64, 64);
  manager->runtimeStep = 0.5f;  // the worker sleeps between batches
  XPathGridAgent* agent = MakeAgent(manager);
  agent->PathGridRequest(1, 1, 64, 64);
  world.Step(0.02);
  auto owner = manager->GetPathGridThreadMgr();
  ASSERT_EQ(owner->GetWorkThreadsCount(), 1);
  manager->threadCount = 0;
  world.Step(0.02);
  EXPECT_EQ(owner->GetWorkThreadsCount(), 0);  // stopped and gone from the tag table
  EXPECT_NE(XPathGridThreadMgr::GetInstance("switch"), owner);
  EXPECT_TRUE(manager->IsFrameRoutineRunning());
  manager->threadCount = 2;
  manager->runtimeStep = 0.001f;
  world.Step(0.02);
  EXPECT_FALSE(manager->IsFrameRoutineRunning());
  EXPECT_EQ(manager->GetPathGridThreadMgr()->GetWorkThreadsCount(), 1);  // one worker whatever the count
  ASSERT_TRUE(StepUntil([&] { return Codes() == "2"; }));
}

TEST_F(PathGridManagerTest, InvalidManagersTurnThemselvesOff) {
  engine::LogCapture log;
  XPathGridManager* noMeta = MakeGrid("nometa", 1, [](XPathGridMeta& meta) { Author(meta, 3, 3, 1.0f); });
  EXPECT_TRUE(noMeta->isActiveAndEnabled());
  noMeta->pathGridMeta = nullptr;
  noMeta->set_enabled(false);
  noMeta->set_enabled(true);
  EXPECT_FALSE(noMeta->enabled());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Init PathGrid meta lost"));

  engine::GameObject* go = engine::GameObject::Create("untagged");
  go->SetActive(false);
  auto* manager = go->AddComponent<XPathGridManager>();
  go->SetActive(true);
  EXPECT_FALSE(manager->enabled());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Lost pathGridMgrTag"));
  XPathGridAgent* agent = MakeAgent(manager);
  agent->PathGridRequest(1, 1, 2, 2);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "PathGrid Agent Insert agentId wrong | 0 | "));
  EXPECT_FALSE(agent->IsPathGridAgentRegisted());

  XPathGridAgent* lone = engine::GameObject::Create("lone")->AddComponent<XPathGridAgent>();
  lone->PathGridRequest(1, 2, 3, 4);  // no manager: nothing at all
  EXPECT_EQ(lone->cellBeginX, -1);
}

TEST_F(PathGridManagerTest, RandomCellsComeFromAllButTheLastColumnAndRow) {
  XRandom::Seed(7);
  XPathGridManager* manager = MakeGrid("rand", 0, [](XPathGridMeta& meta) {
    Author(meta, 7, 11, 1.0f, {{3, 3}});
    meta.cellMetas.erase(meta.cellMetas.begin());  // (1, 1) has no entry: blocked
    meta.InitGridCellIndexDict();
  });
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int i = 0; i < 2000; ++i) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(manager->GetRandCellCoord(x, y, 5));
    seen.insert({x, y});
  }
  EXPECT_EQ(seen.size(), 6u * 10u - 2u);
  EXPECT_FALSE(seen.count({3, 3}));
  EXPECT_FALSE(seen.count({1, 1}));
  for (auto [x, y] : seen) EXPECT_TRUE(x >= 1 && x <= 6 && y >= 1 && y <= 10);
  int32_t x = 9, y = 9;
  EXPECT_FALSE(manager->GetRandCellCoord(x, y, 0));
  EXPECT_EQ(x, 9);

  XPathGridManager* column = MakeGrid("column", 0, [](XPathGridMeta& meta) { Author(meta, 1, 4, 1.0f); });
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(column->GetRandCellCoord(x, y, 1));
    EXPECT_EQ(x, 1);
  }
}

// The manager goes while its worker is in the middle of a long search: the search gives up, the
// worker is joined, the tag's data is gone, and nothing it used was freed under it.
TEST_F(PathGridManagerTest, DestroyedMidBatch) {
  XPathGridManager* manager = MakeGrid("doomed", 1, [](XPathGridMeta& meta) {
    Author(meta, 512, 512, 1.0f, {{511, 512}, {512, 511}, {511, 511}});
  });
  XPathGridAgent* agent = MakeAgent(manager);
  agent->PathGridRequest(1, 1, 512, 512);
  auto data = manager->GetPathGridSafeData();
  const int32_t id = agent->pathGridAgentId;
  auto owner = manager->GetPathGridThreadMgr();
  ASSERT_TRUE(StepUntil([&] {
    auto result = data->FindPathGridResult(id);
    return result && result->ret == 1;
  }));
  std::weak_ptr<XPathGridThread> worker = owner->workThreads->GetValueAt(0);
  engine::DestroyImmediate(manager->gameObject());
  owner.reset();
  EXPECT_TRUE(worker.expired());
  EXPECT_FALSE(XSafeDataDict<XPathGridSafeData>::FindInstance("doomed"));
  EXPECT_FALSE(data->HasPathGrid());
  world.StepFrames(2, 0.02);
  EXPECT_EQ(Codes(), "");
}

TEST_F(PathGridManagerTest, TheThreadManagerStopsEveryGridWhenItGoes) {
  XPathGridThreadMgr::InstallThreadStops();
  XPathGridManager* manager = Open("shutdown", 1);
  XPathGridAgent* agent = MakeAgent(manager);
  agent->PathGridRequest(1, 1, 60, 60);  // outside: the worker fails it
  world.Step(0.02);
  std::weak_ptr<XPathGridThread> worker = manager->GetPathGridThreadMgr()->workThreads->GetValueAt(0);
  auto* threads = engine::GameObject::Create("Zelmora")->AddComponent<XThreadManager>();
  engine::DestroyImmediate(threads);
  EXPECT_EQ(manager->GetPathGridThreadMgr()->GetWorkThreadsCount(), 0);
  EXPECT_FALSE(XSafeDataDict<XPathGridSafeData>::FindInstance("shutdown"));
  XThreadManager::SetStopHook(XThreadStopStep::PathGrid, nullptr);
  XThreadManager::SetStopHook(XThreadStopStep::PathGridData, nullptr);
  engine::DestroyImmediate(manager->gameObject());
  EXPECT_TRUE(worker.expired());
}

}  // namespace
