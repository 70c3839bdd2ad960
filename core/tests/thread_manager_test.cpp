// The thread manager as a component: events run in the frame's update, its destruction drops
// queued events and stops every worker-owning system in order; worker bodies fix their number
// format first.

#include <gtest/gtest.h>

#include <locale.h>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/thread_test_support.h"
#include "core/thread/XSafeData.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadManager.h"
#include "core/thread/XThreadMgrDict.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "foundation/XString.h"

namespace {

using thread_test::WaitFor;

// A worker-owning system of a higher layer as the manager sees it: an owner table of idle
// workers and a table of shared data, stopped by installed hooks.
class IdleWorker : public XThreadBase {
 public:
  void ThreadStartFunc() override {
    XThreadBase::ThreadStartFunc();
    RunStepLoop([] {});
  }
};
class IdleOwner : public XThreadMgrDict<IdleOwner, IdleWorker> {};
class IdleData : public XSafeDataBase {};

class ThreadManager : public ::testing::Test {
 protected:
  void SetUp() override {
    root = engine::GameObject::Create("Zelmora");
    manager = root->AddComponent<XThreadManager>();
  }
  void TearDown() override {
    // Back to no stops.
    IdleOwner::DestroyInstance();
    XSafeDataDict<IdleData>::DestroyInstance();
    XThreadManager::SetStopHook(XThreadStopStep::PathGrid, nullptr);
    XThreadManager::SetStopHook(XThreadStopStep::PathGridData, nullptr);
    XThreadManager::SetStopHook(XThreadStopStep::AIMove, nullptr);
    XThreadManager::SetStopHook(XThreadStopStep::LocalAsset, nullptr);
  }
  XOpRet::OpCallback Record(const std::string& name) {
    return [this, name](int32_t, const std::string&, float, const std::string&) { journal.push_back(name); };
  }

  engine::World world;
  engine::GameObject* root = nullptr;
  XThreadManager* manager = nullptr;
  std::vector<std::string> journal;
};

TEST_F(ThreadManager, WorkerEventsRunInTheNextFrameInOrder) {
  ASSERT_EQ(XThreadManager::Instance(), manager);
  EXPECT_EQ(manager->GetManagerName(), "XThreadManager");
  EXPECT_TRUE(manager->InitStart());
  std::thread worker([this] {
    XThreadManager::AddThreadEvent(1, "", 0.0f, "", Record("one"), nullptr, false, nullptr);
    XThreadManager::AddThreadEvent(2, "", 0.0f, "", Record("two"), nullptr, false, nullptr);
  });
  worker.join();
  manager->InsertThreadEvent(
      std::make_shared<XThreadEvent>(3, "", 0.0f, "", Record("three"), nullptr, false, nullptr));
  EXPECT_TRUE(journal.empty());
  world.Step(0.02);
  EXPECT_EQ(journal, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(ThreadManager, ACallbackErrorEndsTheFramesRunAndTheRestRunsNextFrame) {
  engine::LogCapture log;
  XThreadManager::AddThreadEvent(
      0, "", 0.0f, "",
      [](int32_t, const std::string&, float, const std::string&) {
        throw std::runtime_error("callback failed");
      },
      nullptr, false, nullptr);
  XThreadManager::AddThreadEvent(0, "", 0.0f, "", Record("after"), nullptr, false, nullptr);
  world.Step(0.02);
  EXPECT_TRUE(log.Contains("callback failed"));  // logged at the engine's boundary
  EXPECT_TRUE(journal.empty());
  world.Step(0.02);
  EXPECT_EQ(journal, (std::vector<std::string>{"after"}));
}

TEST_F(ThreadManager, DestructionDropsQueuedEventsAndStopsEveryWorkerOwningSystem) {
  // A running worker of an installed owner table, and the other systems' stops recorded in their turn.
  auto grid = IdleOwner::GetInstance("map");
  grid->SetThreadMgrInfo(0.001f, 10, 1, false);
  ASSERT_TRUE(grid->StartAllThreads());
  std::weak_ptr<IdleWorker> worker = grid->workThreads->GetValueAt(0);
  auto data = XSafeDataDict<IdleData>::GetInstance("map");
  XThreadManager::SetStopHook(XThreadStopStep::PathGrid, [this] {
    journal.push_back("grids");
    IdleOwner::DestroyInstance();
  });
  XThreadManager::SetStopHook(XThreadStopStep::PathGridData, [this] {
    journal.push_back("grid data");
    XSafeDataDict<IdleData>::DestroyInstance();
  });
  XThreadManager::SetStopHook(XThreadStopStep::AIMove, [this] { journal.push_back("crowds"); });
  XThreadManager::SetStopHook(XThreadStopStep::LocalAsset, [this] { journal.push_back("head images"); });

  XThreadManager::AddThreadEvent(0, "", 0.0f, "", Record("queued"), nullptr, false, nullptr);
  engine::DestroyImmediate(manager);

  EXPECT_EQ(journal, (std::vector<std::string>{"grids", "grid data", "crowds", "head images"}));
  EXPECT_EQ(XThreadManager::Instance(), nullptr);
  EXPECT_EQ(grid->GetWorkThreadsCount(), 0);
  grid.reset();
  EXPECT_TRUE(worker.expired());                                     // told to leave and joined
  EXPECT_EQ(XSafeDataDict<IdleData>::FindInstance("map"), nullptr);  // a new, empty table

  // With no manager, events are dropped silently.
  XThreadManager::AddThreadEvent(0, "", 0.0f, "", Record("late"), nullptr, false, nullptr);
  EXPECT_EQ(XThreadEventQueue::Count(), 0u);
  world.Step(0.02);
  EXPECT_EQ(journal.size(), 4u);
}

// Worker bodies first give their thread the "." number format. The foundation's number text is
// locale-free anyway, so this only shows the call happens and changes nothing visible.
class FormatProbe : public XThreadBase {
 public:
  void ThreadStartFunc() override {
    XThreadBase::ThreadStartFunc();
    ownLocale = uselocale(static_cast<locale_t>(0)) != LC_GLOBAL_LOCALE;
    XNumberText::Append(text, 1.5);
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%.2f", 0.25);
    printed = buffer;
    parsed = XNumberText::ParseDouble("2.5").value_or(0);
    done = true;
  }
  bool ownLocale = false;
  std::string text;
  std::string printed;
  double parsed = 0;
  std::atomic<bool> done{false};
};

TEST_F(ThreadManager, WorkerBodiesFixTheirNumberFormatFirst) {
  auto probe = std::make_shared<FormatProbe>();
  ASSERT_NE(probe->CreateThread(nullptr, 0.0f, 0, false), 0);
  ASSERT_TRUE(probe->StartThread());
  ASSERT_TRUE(WaitFor([&] { return probe->done.load(); }));
  ASSERT_TRUE(probe->JoinThread(std::chrono::seconds(5)));
  EXPECT_TRUE(probe->ownLocale);
  EXPECT_EQ(probe->text, "1.5");
  EXPECT_EQ(probe->printed, "0.25");
  EXPECT_EQ(probe->parsed, 2.5);
}

}  // namespace
