// The crowd worker and its owner: one worker always, the error limit and the restart that
// follows, no limit without events, a stop during a step, and a crowd whose simulator is gone.

#include "ai/tests/crowd_fixture.h"

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

using crowd_test::CrowdWorld;

// Tests the crowd worker with a real thread, so the main thread and the worker run side by side.
// Counters that a step probe shares with the test are atomic, and results are awaited by stepping
// frames until a condition holds, not for a fixed time.
struct MoveThreadTest : CrowdWorld {
  XAIMoveManager* WorkerCrowd(const std::string& tag) {
    XAIMoveManager* crowd = MakeCrowd(XAIStyle::RVO2D, tag, [](XAIMoveManager& m) {
      m.rvo2DParam.stepThreadCount = 1;
      m.rvo2DParam.runtimeStep = 0.001f;
    });
    MakeAgent(crowd, 0, 0, {5, 0, 0});
    return crowd;
  }
  // Counts texts, not occurrences: one that holds the fragment twice adds one.
  size_t Count(const std::string& fragment) {
    size_t n = 0;
    for (const std::string& text : log.Texts())
      if (text.find(fragment) != std::string::npos) ++n;
    return n;
  }
};

// Each refused start has its own reason: no style before SetThreadMgrInfo, a worker already
// running, and an owner destroyed. Four threads are asked for, yet the count stays at one.
TEST_F(MoveThreadTest, AnOwnerRunsExactlyOneWorker) {
  auto owner = XAIMoveThreadMgr::GetInstance("one");
  EXPECT_EQ(XAIMoveThreadMgr::GetInstance(""), nullptr);
  EXPECT_EQ(XAIMoveThreadMgr::GetInstance("one"), owner);
  EXPECT_FALSE(owner->StartAllThreads());  // no style yet
  owner->SetThreadMgrInfo(XAIStyle::RVO2D, 0.01f, 4, false);
  EXPECT_EQ(owner->threadCount, 1);
  // The simulator must exist before the start, because a worker whose crowd has none leaves by
  // itself and the count of 1 below would not hold.
  auto sim = RVO::Simulator::GetInstance("one");
  EXPECT_TRUE(owner->StartAllThreads());
  EXPECT_FALSE(owner->StartAllThreads());
  EXPECT_EQ(owner->GetWorkThreadsCount(), 1);
  owner->Destroy();
  EXPECT_EQ(owner->GetWorkThreadsCount(), 0);
  EXPECT_FALSE(owner->StartAllThreads());  // a destroyed owner starts nothing
  EXPECT_TRUE(XAIMoveThreadMgr::DelInstance("one"));
  RVO::Simulator::DelInstance("one");
}

TEST_F(MoveThreadTest, TheTenthErrorStopsTheWorkerAndTheCrowdStartsAFreshOne) {
  std::atomic<int> failures{0};
  // Installed before the crowd exists, so the worker's first step already throws.
  XAIMoveThread::SetStepProbe([&](const std::string&) {
    ++failures;
    throw std::runtime_error("boom");
  });
  WorkerCrowd("errors");
  // Start, exit, start; the error line and the fresh count come in frames of their own, which a
  // slow machine can put after the second start.
  auto owner = XAIMoveThreadMgr::GetInstance("errors");
  ASSERT_TRUE(StepUntil([&] {
    return Count("[thread] XAIMoveThread-") >= 3 &&
           log.Contains(engine::LogType::Error, "[ThreadError] thread error max = 10") &&
           owner->threadErrorCount.load() < 10;
  }));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[ThreadError] thread error max = 10"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "boom | errors"));
  // Lower bounds, since the fresh worker goes on failing while these lines run and may have added
  // to the ten failures of the first.
  EXPECT_GE(failures.load(), 10);
  EXPECT_GE(Count("start"), 2u);
  EXPECT_EQ(owner->GetWorkThreadsCount(), 1);
  EXPECT_LT(owner->threadErrorCount.load(), 10);  // the new worker counts afresh
}

TEST_F(MoveThreadTest, WithoutALimitErrorsAreRetriedForeverWithoutEvents) {
  std::atomic<int> failures{0};
  XAIMoveThread::SetStepProbe([&](const std::string&) {
    ++failures;
    throw std::runtime_error("again");
  });
  // Asking for the owner by tag before the crowd is made lets the limit be set in time: the crowd
  // of the same tag runs under this owner. 0 stands for no limit.
  XAIMoveThreadMgr::GetInstance("unlimited")->threadErrorMax = 0;
  WorkerCrowd("unlimited");
  // Fifteen goes past the ten errors that end a worker in the test above, so a limit still in
  // force would show up as an event or a second start.
  ASSERT_TRUE(StepUntil([&] { return failures.load() >= 15; }));
  EXPECT_FALSE(log.Contains("[ThreadError]"));
  EXPECT_EQ(Count("start"), 1u);
  EXPECT_EQ(XAIMoveThreadMgr::GetInstance("unlimited")->GetWorkThreadsCount(), 1);
}

TEST_F(MoveThreadTest, AStopDuringAStepLetsItFinishAndEndsWithTheFinishEvent) {
  std::atomic<bool> inStep{false};
  std::atomic<int> steps{0};
  // The sleep holds the step open for 30 ms so that the stop arrives while it is under way. inStep
  // is set before the sleep and steps raised after it, which tells a step begun from a step
  // finished.
  XAIMoveThread::SetStepProbe([&](const std::string&) {
    inStep = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ++steps;
  });
  auto sim = RVO::Simulator::GetInstance("stop");
  auto owner = XAIMoveThreadMgr::GetInstance("stop");
  std::vector<int32_t> codes;
  owner->endCsFunc = [&](int32_t code, const std::string&, float, const std::string&) { codes.push_back(code); };
  owner->SetThreadMgrInfo(XAIStyle::RVO2D, 0.001f, 1, false);
  ASSERT_TRUE(owner->StartAllThreads());
  ASSERT_TRUE(StepUntil([&] { return inStep.load(); }));
  owner->StopAllThreads();
  EXPECT_EQ(owner->GetWorkThreadsCount(), 0);
  // The worker is already gone here, but its finish event may need further frames to arrive.
  ASSERT_TRUE(StepUntil([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int32_t>{0});
  EXPECT_EQ(steps.load(), 1);  // the step under way completed; no other began
  EXPECT_TRUE(log.Contains("AIStyle Finish"));
  EXPECT_EQ(owner->aiStyle, XAIStyle::None);  // cleared by the event
  RVO::Simulator::DelInstance("stop");
}

TEST_F(MoveThreadTest, AWorkerWhoseCrowdHasNoSimulatorLeaves) {
  // No simulator is made for this tag, so the worker finds none and leaves through the ordinary
  // finish, without being told to stop.
  auto owner = XAIMoveThreadMgr::GetInstance("nosim");
  owner->SetThreadMgrInfo(XAIStyle::RVO2D, 0.001f, 1, false);
  ASSERT_TRUE(owner->StartAllThreads());
  ASSERT_TRUE(StepUntil([&] { return log.Contains("AIStyle Finish"); }));
  EXPECT_EQ(owner->GetWorkThreadsCount(), 0);
  EXPECT_EQ(RVO::Simulator::FindInstance("nosim"), nullptr);  // the lookup made none
}

TEST_F(MoveThreadTest, ShutdownStopsEveryCrowdWorker) {
  XAIMoveThreadMgr::InstallThreadStops();
  WorkerCrowd("shutdown");
  ASSERT_TRUE(StepUntil([&] { return XAIMoveThreadMgr::GetInstance("shutdown")->GetWorkThreadsCount() == 1; }));
  XThreadManager::Instance()->DestroyAllThreadManager();
  EXPECT_TRUE(log.Contains(" exit"));
  // The hook belongs to the thread manager and would outlast the test, so it is taken out again.
  XThreadManager::SetStopHook(XThreadStopStep::AIMove, nullptr);
}

}  // namespace
