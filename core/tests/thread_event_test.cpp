// The thread event record and the per-frame run of the event queue.

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/script/SystemDelegates.h"
#include "core/tests/thread_test_support.h"
#include "engine/MainThread.h"
#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadObj.h"
#include "engine/Log.h"

namespace {


class ThreadEventQueue : public thread_test::OpenQueue {
 protected:
  // A bare event whose host callback appends `name` to the journal.
  std::shared_ptr<XThreadEvent> Named(const std::string& name) {
    return std::make_shared<XThreadEvent>(0, name, 0.0f, "", [this, name](int32_t, const std::string&, float,
                                                                          const std::string&) { journal.push_back(name); },
                                          nullptr, false, nullptr);
  }
  std::vector<std::string> journal;
  thread_test::ScriptJournal script;
};

TEST_F(ThreadEventQueue, EventsFromTwoWorkersRunInArrivalOrder) {
  std::latch firstPosted(1);
  std::thread first([&] {
    XThreadEventQueue::Post(Named("first"));
    firstPosted.count_down();
  });
  std::thread second([&] {
    firstPosted.wait();
    XThreadEventQueue::Post(Named("second"));
  });
  first.join();
  second.join();
  EXPECT_TRUE(journal.empty());  // nothing runs off the main thread's run
  XThreadEventQueue::RunAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(XThreadEventQueue::Count(), 0u);
}

TEST_F(ThreadEventQueue, EventsPostedDuringTheRunRunInTheSameRun) {
  auto chain = std::make_shared<XThreadEvent>(
      0, "", 0.0f, "",
      [this](int32_t, const std::string&, float, const std::string&) {
        journal.push_back("outer");
        XThreadEventQueue::Post(Named("posted by the callback"));
        // A worker posting while the run goes on is not blocked by the running callback.
        std::thread worker([this] { XThreadEventQueue::Post(Named("posted by a worker")); });
        worker.join();
      },
      nullptr, false, nullptr);
  XThreadEventQueue::Post(chain);
  XThreadEventQueue::Post(Named("queued before"));
  XThreadEventQueue::RunAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"outer", "queued before", "posted by the callback", "posted by a worker"}));
}

TEST_F(ThreadEventQueue, ACallbackErrorEndsTheRunAndTheRestRunsNextFrameFirst) {
  XThreadEventQueue::Post(Named("a"));
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(
      0, "", 0.0f, "", [](int32_t, const std::string&, float, const std::string&) { throw std::runtime_error("boom"); },
      nullptr, false, nullptr));
  XThreadEventQueue::Post(Named("b"));
  EXPECT_THROW(XThreadEventQueue::RunAll(), std::runtime_error);
  EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
  XThreadEventQueue::Post(Named("c"));
  XThreadEventQueue::RunAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ThreadEventQueue, ANullEventIsLoggedAndSkipped) {
  engine::LogCapture log;
  XThreadEventQueue::Post(nullptr);
  XThreadEventQueue::Post(Named("after"));
  XThreadEventQueue::RunAll();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "thread event empty on Dequeue"));
  EXPECT_EQ(journal, (std::vector<std::string>{"after"}));
}

TEST_F(ThreadEventQueue, WithoutAThreadManagerEventsAreDroppedAndNothingIsReleased) {
  XThreadEventQueue::Close();
  script::LuaFunctionPtr lua = script.Record();
  EXPECT_FALSE(XThreadEventQueue::Post(std::make_shared<XThreadEvent>(0, "", 0.0f, "", nullptr, lua, true, nullptr)));
  XThreadEventQueue::Open();
  XThreadEventQueue::RunAll();
  EXPECT_EQ(script.Journal(), "");
  EXPECT_TRUE(lua->IsAlive());
}

// A worker whose post is refused may hold the last link to a script function: it is let go on
// the main thread, never on the worker.
TEST_F(ThreadEventQueue, AScriptReferenceDroppedOnAWorkerIsFreedOnTheMainThread) {
  XThreadEventQueue::Close();
  script::LuaFunctionPtr lua = script.Record();
  std::weak_ptr<script::LuaFunction> weak = lua;
  std::thread worker([event = std::make_shared<XThreadEvent>(0, "", 0.0f, "", nullptr, std::move(lua), false,
                                                             nullptr)]() mutable {
    XThreadEventQueue::Post(std::move(event));
  });
  worker.join();
  EXPECT_FALSE(weak.expired());
  XThreadEventQueue::Open();  // main thread
  EXPECT_TRUE(weak.expired());
}

// A callback bound to a script function, whose last copy a worker holds: dropping it there would
// change the function's holder count and the state's release queue off the main thread. Handed to
// the thread framework, it is let go on the main thread, where its release is queued for the
// next collection step.
TEST_F(ThreadEventQueue, AScriptCallbackDroppedOnAWorkerIsReleasedOnTheMainThread) {
  lua_State* L = script.state.L();
  lua_getglobal(L, "record");
  script::DelegatePtr callback = script::sys::Action::Create(L, lua_gettop(L), 0, false);
  lua_pop(L, 1);
  ASSERT_EQ(callback->Count(), 1u);
  std::weak_ptr<script::LuaFunction> function = callback->Entries().front().Bridge()->func;
  const int holders = function.lock()->Holders();
  ASSERT_EQ(holders, 1);

  std::thread worker(
      [last = std::move(callback)]() mutable { XThreadEventQueue::FreeOnMainThread(std::move(last)); });
  worker.join();
  EXPECT_EQ(function.lock()->Holders(), holders);  // nothing of the runtime changed on the worker
  EXPECT_EQ(script.state.PendingReleases(), 0u);

  XThreadEventQueue::RunAll();  // the main thread's run lets it go
  EXPECT_EQ(script.state.PendingReleases(), 1u);
  script.state.Collect();
  EXPECT_TRUE(function.expired());
}

#ifndef NDEBUG
// Debug builds catch a script callback copied off the main thread.
TEST(ThreadEventQueueDeathTest, CopyingAScriptCallbackOffTheMainThreadAsserts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  engine::SetMainThread();
  thread_test::ScriptJournal script;
  lua_getglobal(script.state.L(), "record");
  script::DelegatePtr callback = script::sys::Action::Create(script.state.L(), -1, 0, false);
  EXPECT_DEATH(
      {
        std::thread worker([&callback] { script::DelegatePtr copy = script::CombineDelegates(callback, callback); });
        worker.join();
      },
      "off the main thread");
}
#endif

// An owner that records the events handed to it instead of running them.
class RecordingOwner : public XThreadObj {
 public:
  void OnThreadEvent(XThreadEvent& threadEvent) override { seen.push_back(threadEvent.ret); }
  std::vector<int32_t> seen;
};

TEST_F(ThreadEventQueue, OwnerEventsGoToTheOwnerBareEventsRunHostThenScript) {
  auto owner = std::make_shared<RecordingOwner>();
  script::LuaFunctionPtr lua = script.Record();
  auto host = [this](int32_t ret, const std::string&, float, const std::string&) {
    script.Note("host:" + std::to_string(ret));
  };
  auto forOwner = std::make_shared<XThreadEvent>(7, "r", 0.5f, "t", host, lua, false, owner);
  XThreadEventQueue::Post(forOwner);
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(8, "r", 0.5f, "t", host, lua, false, nullptr));
  XThreadEventQueue::RunAll();
  EXPECT_EQ(owner->seen, (std::vector<int32_t>{7}));
  EXPECT_EQ(script.Journal(), "host:8,lua:8:r:t");
  EXPECT_EQ(forOwner->ThreadObj(), nullptr);  // the link is dropped once handled
}

TEST_F(ThreadEventQueue, AnEventNeverKeepsItsOwnerAliveAndIsDroppedWhenItHasGone) {
  auto owner = std::make_shared<RecordingOwner>();
  std::weak_ptr<RecordingOwner> weak = owner;
  auto host = [this](int32_t, const std::string&, float, const std::string&) { journal.push_back("host"); };
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(1, "", 0.0f, "", host, nullptr, false, owner));
  owner.reset();
  EXPECT_TRUE(weak.expired());
  XThreadEventQueue::RunAll();
  EXPECT_TRUE(journal.empty());
}

TEST_F(ThreadEventQueue, DisposeReleasesTheScriptCallbackAfterTheCall) {
  script::LuaFunctionPtr once = script.Record();
  script::LuaFunctionPtr kept = script.Record();
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(1, "", 0.0f, "", nullptr, once, true, nullptr));
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(2, "", 0.0f, "", nullptr, kept, false, nullptr));
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(3, "", 0.0f, "", nullptr, kept, false, nullptr));
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(4, "", 0.0f, "", nullptr, once, true, nullptr));
  XThreadEventQueue::RunAll();
  // The released one is missing for its second event; the kept one serves both of its events.
  EXPECT_EQ(script.Journal(), "lua:1::,lua:2::,lua:3::");
  EXPECT_FALSE(once->IsAlive());
  EXPECT_TRUE(kept->IsAlive());
}

}  // namespace

#ifndef NDEBUG
// Debug builds catch callbacks run off the main thread.
TEST(ThreadEventQueueDeathTest, RunningEventsOffTheMainThreadAsserts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  engine::SetMainThread();
  EXPECT_DEATH(
      {
        std::thread worker([] { XThreadEventQueue::RunAll(); });
        worker.join();
      },
      "off the main thread");
}
#endif
