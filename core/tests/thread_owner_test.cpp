// Owners of workers by tag: one worker per owner, the error limit, exit reports, the tag tables,
// and destruction while workers run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/tests/thread_test_support.h"
#include "core/thread/XSafeData.h"
#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadMgrDict.h"
#include "engine/Log.h"

namespace {

using namespace std::chrono_literals;
using thread_test::WaitFor;

// What a tag's worker works on. `fail` makes every step fail; `block` holds the worker in a
// blocking call (outside the data lock, like a download) until it is cleared.
struct TestData : XSafeDataBase {
  int steps = 0;       // under the data lock
  bool fail = false;   // under the data lock
  std::atomic<bool> block{false};
  std::atomic<bool> blocked{false};
  void Clear() override {
    std::lock_guard lock(DataLock());
    steps = 0;
  }
  void Destroy() override {
    std::lock_guard lock(DataLock());
    Clear();
    destroyed = true;
  }
  bool destroyed = false;
};

class TestWorker : public XThreadBase {
 public:
  void ThreadStartFunc() override {
    XThreadBase::ThreadStartFunc();
    RunStepLoop([this] {
      auto data = XSafeDataDict<TestData>::GetInstance(threadMgrTag);
      if (!data) return;
      while (data->block.load()) {
        data->blocked.store(true);
        std::this_thread::sleep_for(1ms);
      }
      std::optional<std::string> failure;
      {
        std::lock_guard lock(data->DataLock());
        ++data->steps;
        if (data->fail) failure = "step failed";
      }
      if (failure) OnThreadError(*failure + " | " + threadMgrTag);
    });
  }
};

class TestOwner : public XThreadMgrDict<TestOwner, TestWorker> {
 public:
  std::shared_ptr<TestWorker> Worker(int32_t index = 0) {
    std::lock_guard lock(OwnerLock());
    return workThreads ? workThreads->GetValueAt(index) : nullptr;
  }
};

class ThreadOwner : public thread_test::OpenQueue {
 protected:
  void TearDown() override {
    XThreadMgrDict<TestOwner, TestWorker>::DestroyInstance();
    XSafeDataDict<TestData>::DestroyInstance();
    thread_test::OpenQueue::TearDown();
  }
  static int Steps(const std::string& tag) {
    auto data = XSafeDataDict<TestData>::GetInstance(tag);
    std::lock_guard lock(data->DataLock());
    return data->steps;
  }
};

TEST_F(ThreadOwner, RunsExactlyOneWorkerWhateverTheCount) {
  auto owner = TestOwner::GetInstance("grid");
  ASSERT_TRUE(owner->SetThreadMgrInfo(0.05f, 100, 4, true));
  EXPECT_EQ(owner->threadCount, 1);
  ASSERT_TRUE(owner->StartAllThreads());
  EXPECT_EQ(owner->GetWorkThreadsCount(), 1);
  std::shared_ptr<TestWorker> worker = owner->Worker();
  EXPECT_FLOAT_EQ(worker->threadStepTime, 0.05f);
  EXPECT_EQ(worker->threadStepCalcMax, 100);
  EXPECT_TRUE(worker->threadTest);
  EXPECT_EQ(worker->threadMgrTag, "grid");
  EXPECT_NE(worker->threadId, 0);

  EXPECT_FALSE(owner->StartAllThreads());  // a worker is listed: nothing more starts
  EXPECT_EQ(owner->GetWorkThreadsCount(), 1);

  std::weak_ptr<TestWorker> weak = worker;
  worker.reset();
  owner->Destroy();
  EXPECT_TRUE(weak.expired());  // joined and freed by Destroy
  EXPECT_EQ(owner->GetWorkThreadsCount(), 0);
  EXPECT_FALSE(owner->StartAllThreads());  // a destroyed owner is not used again
}

TEST_F(ThreadOwner, StepsRunOnTheWorkerAndPauseStopsThem) {
  auto owner = TestOwner::GetInstance("steps");
  owner->SetThreadMgrInfo(0.001f, 1, 1, false);
  owner->StartAllThreads();
  ASSERT_TRUE(WaitFor([] { return Steps("steps") >= 3; }));
  owner->PauseAllThreads(true);
  ASSERT_TRUE(WaitFor([&] { return !owner->Worker()->threadWorking.load(); }));
  std::this_thread::sleep_for(5ms);  // a step in hand when the pause came has finished by now
  const int paused = Steps("steps");
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Steps("steps"), paused);
  owner->PauseAllThreads(false);
  EXPECT_TRUE(WaitFor([&] { return Steps("steps") > paused; }));
}

// The error count as the owner's lock holder sees it, one report at a time.
TEST_F(ThreadOwner, ErrorLimitCountsReportsAndPostsOnce) {
  struct Case {
    int32_t errorMax;
    int reports;
    int goOn;  // reports answered true
    bool limitEvent;
  };
  for (const Case& item : {Case{10, 11, 9, true}, Case{3, 5, 2, true}, Case{0, 20, 20, false}, Case{-1, 5, 5, false}}) {
    SCOPED_TRACE(item.errorMax);
    engine::LogCapture log;
    auto owner = TestOwner::GetInstance("limit" + std::to_string(item.errorMax));
    owner->SetThreadErrorMax(item.errorMax);
    int goOn = 0;
    for (int i = 0; i < item.reports; ++i) {
      std::lock_guard lock(owner->OwnerLock());
      goOn += owner->FromThreadError("report " + std::to_string(i)) ? 1 : 0;
    }
    EXPECT_EQ(goOn, item.goOn);
    EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), static_cast<size_t>(item.reports));
    EXPECT_EQ(XThreadEventQueue::Count(), item.limitEvent ? 1u : 0u);
    XThreadEventQueue::RunAll();
    if (item.limitEvent) {
      EXPECT_TRUE(log.Contains(engine::LogType::Error, "[ThreadError] thread error max = " + std::to_string(item.errorMax)));
      EXPECT_EQ(owner->threadMgrErrorCount.load(), 0);  // cleared by its event
    }
  }
}

TEST_F(ThreadOwner, AWorkerAtTheLimitStopsAndTheOwnerIsCleared) {
  engine::LogCapture log;
  auto data = XSafeDataDict<TestData>::GetInstance("failing");
  data->fail = true;
  auto owner = TestOwner::GetInstance("failing");
  std::vector<int32_t> ownerEvents;
  thread_test::ScriptJournal script;
  script::LuaFunctionPtr lua = script.Record();
  owner->SetThreadEventCallbacks(lua, [&](int32_t ret, const std::string& result, float, const std::string&) {
    ownerEvents.push_back(ret);
    if (ret == -1) {
      EXPECT_EQ(result, "thread error max = 10");
    }
  });
  owner->SetThreadMgrInfo(0.001f, 1, 1, false);
  ASSERT_TRUE(owner->StartAllThreads());
  std::weak_ptr<TestWorker> worker = owner->Worker();

  // The limit event (-1) and the exit event (0) arrive, in that order.
  ASSERT_TRUE(WaitFor([] { return XThreadEventQueue::Count() == 2; }));
  EXPECT_EQ(owner->GetWorkThreadsCount(), 0);
  XThreadEventQueue::RunAll();
  EXPECT_EQ(ownerEvents, (std::vector<int32_t>{-1, 0}));  // each event carries the callbacks of its posting
  // The script callback hears the limit; the first clearing released it, so the exit event finds
  // it missing.
  EXPECT_EQ(script.Journal(), "lua:-1:thread error max = 10:");
  EXPECT_FALSE(lua->IsAlive());
  EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), 10u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "step failed | failing"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[ThreadError] thread error max = 10"));
  EXPECT_EQ(owner->threadMgrErrorCount.load(), 0);
  {
    std::lock_guard lock(data->DataLock());
    EXPECT_EQ(data->steps, 10);
    data->fail = false;
  }
  // Cleared, the owner starts again.
  EXPECT_TRUE(owner->StartAllThreads());
  EXPECT_TRUE(WaitFor([] { return Steps("failing") > 10; }));
  owner->Destroy();
  EXPECT_TRUE(worker.expired());
}

TEST_F(ThreadOwner, TheLastWorkerToLeavePostsTheExitEvent) {
  auto owner = TestOwner::GetInstance("exit");
  std::vector<int32_t> ownerEvents;
  owner->SetThreadEventCallbacks(nullptr, [&](int32_t ret, const std::string&, float, const std::string&) {
    ownerEvents.push_back(ret);
  });
  owner->SetThreadMgrInfo(0.001f, 1, 1, false);
  owner->StartAllThreads();
  owner->Worker()->ExitThread();  // the worker leaves on its own: its exit report clears the owner
  ASSERT_TRUE(WaitFor([] { return XThreadEventQueue::Count() == 1; }));
  EXPECT_EQ(owner->GetWorkThreadsCount(), 0);
  XThreadEventQueue::RunAll();
  EXPECT_EQ(ownerEvents, (std::vector<int32_t>{0}));
  EXPECT_TRUE(owner->StartAllThreads());
}

template <class Dict>
void CheckTagTable(const char* what) {
  SCOPED_TRACE(what);
  Dict::DestroyInstance();
  EXPECT_FALSE(Dict::DelInstance(""));
  EXPECT_TRUE(Dict::DelInstance("never"));  // no table yet
  EXPECT_EQ(Dict::GetInstance(""), nullptr);
  auto first = Dict::GetInstance("a");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Dict::GetInstance("a"), first);
  EXPECT_NE(Dict::GetInstance("b"), first);
  EXPECT_FALSE(Dict::DelInstance("never"));  // a table now, without that tag
  EXPECT_TRUE(Dict::DelInstance("b"));
  Dict::DestroyInstance();
  auto renewed = Dict::GetInstance("a");
  EXPECT_NE(renewed, first);
}

TEST_F(ThreadOwner, TagTables) {
  CheckTagTable<XThreadMgrDict<TestOwner, TestWorker>>("owners");
  CheckTagTable<XSafeDataDict<TestData>>("shared data");
  EXPECT_EQ(TestOwner::GetInstance("x")->threadMgrTag, "x");
  EXPECT_EQ(XSafeDataDict<TestData>::GetInstance("x")->safeDataTag, "x");
  auto data = XSafeDataDict<TestData>::GetInstance("gone");
  XSafeDataDict<TestData>::DestroyInstance();
  EXPECT_TRUE(data->destroyed);
}

// Owners, their data and the tables go while every worker is busy; nothing is left running and
// nothing runs for the owners afterwards.
TEST_F(ThreadOwner, DestructionWhileWorkersRun) {
  std::atomic<int> eventsRun{0};
  std::vector<std::weak_ptr<TestWorker>> workers;
  std::vector<std::weak_ptr<TestOwner>> owners;
  for (int i = 0; i < 8; ++i) {
    const std::string tag = "busy" + std::to_string(i);
    XSafeDataDict<TestData>::GetInstance(tag)->fail = (i % 2 == 0);  // half of them also report errors
    auto owner = TestOwner::GetInstance(tag);
    owner->SetThreadEventCallbacks(nullptr, [&](int32_t, const std::string&, float, const std::string&) { ++eventsRun; });
    owner->SetThreadMgrInfo(0.0f, 1, 1, false);
    owner->StartAllThreads();
    workers.push_back(owner->Worker());
    owners.push_back(owner);
  }
  ASSERT_TRUE(WaitFor([] { return Steps("busy7") > 20; }));
  // One owner leaves its table while running: the last link's release stops and joins its worker.
  EXPECT_TRUE(TestOwner::DelInstance("busy1"));
  EXPECT_TRUE(workers[1].expired());
  EXPECT_TRUE(owners[1].expired());

  XThreadMgrDict<TestOwner, TestWorker>::DestroyInstance();
  XSafeDataDict<TestData>::DestroyInstance();
  for (auto& worker : workers) EXPECT_TRUE(worker.expired());
  for (auto& owner : owners) EXPECT_TRUE(owner.expired());
  XThreadEventQueue::RunAll();  // exit and limit events posted on the way find their owners gone
  EXPECT_EQ(eventsRun.load(), 0);
}

TEST_F(ThreadOwner, ABlockedWorkerDoesNotHoldUpDestruction) {
  engine::LogCapture log;
  XThreadBase::SetJoinBound(20ms);
  auto data = XSafeDataDict<TestData>::GetInstance("stuck");
  data->block = true;
  auto owner = TestOwner::GetInstance("stuck");
  owner->SetThreadMgrInfo(0.001f, 1, 1, false);
  owner->StartAllThreads();
  std::weak_ptr<TestWorker> worker = owner->Worker();
  ASSERT_TRUE(WaitFor([&] { return data->blocked.load(); }));

  const auto start = std::chrono::steady_clock::now();
  XThreadMgrDict<TestOwner, TestWorker>::DestroyInstance();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "thread join timeout | stuck | "));
  owner.reset();

  // Left running, the worker keeps itself (and the data it looked up) alive and frees itself as
  // it ends.
  EXPECT_FALSE(worker.expired());
  data->block = false;
  EXPECT_TRUE(WaitFor([&] { return worker.expired(); }));
}

}  // namespace
