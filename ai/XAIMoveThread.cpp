/*
 * Runs a crowd's simulator on a worker thread and manages that worker through an owner found by
 * crowd tag. The worker loops over sleep, check and step until it is told to leave or its
 * simulator is gone. Errors and the exit reach the owner on the worker side; the owner posts an
 * event, and OnThreadEvent then clears up on the main thread. A stopped worker moves from
 * workThreads to mStopped and is joined later, outside the locks.
 */
#include "ai/XAIMoveThread.h"

#include <exception>
#include <utility>

#include "ai/RVOSimulator.h"
#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadManager.h"
#include "foundation/XLog.h"

namespace {

// Guards gProbe, which is set on one thread and read by the workers.
std::mutex gProbeLock;
std::function<void(const std::string&)> gProbe;

using OwnerTable = std::map<std::string, std::shared_ptr<XAIMoveThreadMgr>, std::less<>>;

// A function-local static is built on first call, so the lock is usable whatever the order of
// static initialisation.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
// _aiStyleThreadMgrDict: made on first use, dropped by DestroyInstance.
std::unique_ptr<OwnerTable>& Table() {
  static std::unique_ptr<OwnerTable> table;
  return table;
}

}  // namespace

// ---------------------------------------------------------------- worker

void XAIMoveThread::SetStepProbe(std::function<void(const std::string& tag)> probe) {
  std::lock_guard lock(gProbeLock);
  gProbe = std::move(probe);
}

int32_t XAIMoveThread::CreateThread(const std::shared_ptr<XThreadObj>& mgr, const std::string& tag, XAIStyle style,
                                    float stepTime, bool bThreadTest) {
  aiMgrTag = tag;
  aiStyle = style;
  return XThreadBase::CreateThread(mgr, stepTime, 0, bThreadTest);
}

const char* XAIMoveThread::CreateThreadErrorText() const { return "CreateAIMoveThread | "; }

void XAIMoveThread::ThreadStartFunc() {
  XThreadBase::ThreadStartFunc();
  XLog::Log("[thread] XAIMoveThread-" + std::to_string(threadId) + " start");
  for (;;) {
    // Sleeping comes first, so the exit and pause flags are read fresh right before each step. A
    // paused worker keeps looping here and can still be told to leave.
    SleepFor(StepSleep());
    if (IsThreadExit()) break;
    if (IsThreadPause() || threadWorking.load()) continue;
    std::shared_ptr<RVO::Simulator> simulator = RVO::Simulator::FindInstance(aiMgrTag);
    if (!simulator) break;
    threadWorking.store(true);
    bool failed = false;
    std::string failure;
    {
      std::lock_guard lock(simulator->Lock());
      try {
        std::function<void(const std::string&)> probe;
        {
          std::lock_guard probeLock(gProbeLock);
          // Copied out so that the probe runs without gProbeLock; a probe that calls SetStepProbe
          // would otherwise lock the same mutex twice.
          probe = gProbe;
        }
        if (probe) probe(aiMgrTag);
        simulator->StepLocked();
      } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
      }
    }
    simulator.reset();  // not kept across the sleep
    // Reported only after the simulator's lock is released, because the report takes the owner's
    // lock. The loop goes on after a failed step; it is the owner that ends it, by setting the
    // exit flag.
    if (failed) OnThreadError(failure + " | " + aiMgrTag);
    threadWorking.store(false);
  }
  XLog::Log("[thread] XAIMoveThread-" + std::to_string(threadId) + " exit");
  OnThreadExit();
}

// ---------------------------------------------------------------- owner table

XAIMoveThreadMgr::XAIMoveThreadMgr() : workThreads(std::make_unique<WorkerList>()) {}

XAIMoveThreadMgr::~XAIMoveThreadMgr() {
  // Dropped without Destroy: the workers must not outlive the owner unstopped. A worker thread
  // that happens to drop the last link cannot join itself and is skipped by JoinThread.
  std::vector<std::shared_ptr<XAIMoveThread>> workers;
  {
    std::lock_guard lock(OwnerLock());
    StopAllThreadsLocked();
    workers.swap(mStopped);
  }
  for (auto& worker : workers) worker->JoinThread(XThreadBase::JoinBound());
  // The last link may be dropped on a worker thread, so the script function is handed to the main
  // thread to be freed.
  if (endLuaFunc) XThreadEventQueue::FreeOnMainThread(std::move(endLuaFunc));
}

// Finds the tag's owner or makes it; an empty tag gives null. The table keeps a link, so the owner
// lives at least until DelInstance or DestroyInstance.
std::shared_ptr<XAIMoveThreadMgr> XAIMoveThreadMgr::GetInstance(std::string_view tag) {
  if (tag.empty()) return nullptr;
  std::lock_guard lock(TableLock());
  auto& table = Table();
  if (!table) table = std::make_unique<OwnerTable>();
  auto it = table->find(tag);
  if (it != table->end()) return it->second;
  auto owner = std::make_shared<XAIMoveThreadMgr>();
  owner->aiMgrTag = std::string(tag);
  owner->threadMgrTag = owner->aiMgrTag;
  table->emplace(std::string(tag), owner);
  return owner;
}

bool XAIMoveThreadMgr::DelInstance(std::string_view tag) {
  if (tag.empty()) return false;
  // If this is the last link, the owner's destructor joins workers, and that wait must not block
  // others on the table lock.
  std::shared_ptr<XAIMoveThreadMgr> removed;  // let go outside the table lock
  {
    std::lock_guard lock(TableLock());
    auto& table = Table();
    if (!table) return true;
    auto it = table->find(tag);
    if (it == table->end()) return false;
    removed = std::move(it->second);
    table->erase(it);
  }
  return true;
}

void XAIMoveThreadMgr::DestroyInstance() {
  std::unique_ptr<OwnerTable> table;
  {
    std::lock_guard lock(TableLock());
    // The move leaves the table null, so a later GetInstance starts a new one, and the joins in
    // Destroy run without the table lock.
    table = std::move(Table());
  }
  if (!table) return;
  for (auto& [tag, owner] : *table) owner->Destroy();
}

void XAIMoveThreadMgr::InstallThreadStops() {
  XThreadManager::SetStopHook(XThreadStopStep::AIMove, [] { XAIMoveThreadMgr::DestroyInstance(); });
}

// ---------------------------------------------------------------- owner control

bool XAIMoveThreadMgr::SetThreadMgrInfo(XAIStyle style, float stepTime, int32_t threadCnt, bool bTest) {
  (void)threadCnt;
  // The new values apply to workers made afterwards; a running one keeps the style and step time
  // it was created with.
  std::lock_guard lock(OwnerLock());
  aiStyle = style;
  threadStepTime = stepTime;
  threadMgrTest = bTest;
  threadCount = 1;
  return true;
}

// Returns false without starting anything when no style is set, when workers are already listed,
// or after Destroy has dropped the list. Workers that finished earlier are joined on the way.
bool XAIMoveThreadMgr::StartAllThreads() {
  std::vector<std::shared_ptr<XAIMoveThread>> ended;
  bool started = false;
  {
    std::lock_guard lock(OwnerLock());
    if (aiStyle != XAIStyle::None && workThreads && workThreads->Count() == 0) {
      TakeEndedLocked(ended);
      auto self = std::static_pointer_cast<XThreadObj>(shared_from_this());
      for (int32_t i = 0; i < threadCount; ++i) {
        auto worker = std::make_shared<XAIMoveThread>();
        const int32_t id = worker->CreateThread(self, aiMgrTag, aiStyle, threadStepTime, threadMgrTest);
        worker->SetThreadId(id);
        workThreads->Add(id, worker);
      }
      // Started only once listed, because FromThreadExit looks a worker up by its id.
      for (const auto& worker : workThreads->GetValueList()) worker->StartThread();
      started = true;
    }
  }
  for (auto& worker : ended) worker->JoinThread(XThreadBase::JoinBound());
  return started;
}

void XAIMoveThreadMgr::StopAllThreads() {
  std::lock_guard lock(OwnerLock());
  StopAllThreadsLocked();
}

// Needs the owner lock. It sets the exit flags without waiting, and as the list is empty
// afterwards, StartAllThreads may make a new worker while the old one is still finishing its step.
void XAIMoveThreadMgr::StopAllThreadsLocked() {
  if (!workThreads) return;
  for (const auto& worker : workThreads->GetValueList()) {
    worker->ExitThread();
    mStopped.push_back(worker);
  }
  workThreads->Clear();
}

void XAIMoveThreadMgr::PauseAllThreads(bool pause) {
  std::lock_guard lock(OwnerLock());
  if (!workThreads) return;
  for (const auto& worker : workThreads->GetValueList()) worker->SetThreadPause(pause);
}

int32_t XAIMoveThreadMgr::GetWorkThreadsCount() const {
  std::lock_guard lock(OwnerLock());
  return workThreads ? workThreads->Count() : 0;
}

// Needs the owner lock. The style goes back to None, so SetThreadMgrInfo must be called again
// before the next start; the step time and error limit are kept.
void XAIMoveThreadMgr::ClearLocked() {
  StopAllThreadsLocked();
  if (endLuaFunc) {
    endLuaFunc->Release();
    endLuaFunc.reset();
  }
  endCsFunc = nullptr;
  threadMgrTest = false;
  threadMgrPause = false;
  threadErrorCount = 0;
  aiStyle = XAIStyle::None;
}

// Joins only workers that are already done, and leaves one still in a step in mStopped for a later
// call.
void XAIMoveThreadMgr::Clear() {
  std::vector<std::shared_ptr<XAIMoveThread>> ended;
  {
    std::lock_guard lock(OwnerLock());
    ClearLocked();
    TakeEndedLocked(ended);
  }
  for (auto& worker : ended) worker->JoinThread(XThreadBase::JoinBound());
}

void XAIMoveThreadMgr::Destroy() {
  std::vector<std::shared_ptr<XAIMoveThread>> workers;
  {
    std::lock_guard lock(OwnerLock());
    ClearLocked();
    // Without the list StartAllThreads refuses for good, so a destroyed owner cannot be started
    // again.
    workThreads.reset();
    workers.swap(mStopped);
  }
  for (auto& worker : workers) worker->JoinThread(XThreadBase::JoinBound());
}

void XAIMoveThreadMgr::TakeEndedLocked(std::vector<std::shared_ptr<XAIMoveThread>>& ended) {
  for (auto it = mStopped.begin(); it != mStopped.end();) {
    if ((*it)->IsThreadDone()) {
      ended.push_back(std::move(*it));
      it = mStopped.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------- reports and events

bool XAIMoveThreadMgr::FromThreadError(const std::string& message) {
  XLog::LogWarning(message);
  // With the default limit of 10, errors 1 to 9 return true, the 10th stops the workers and posts
  // one event with -1, and later ones just return false. Without a limit nothing is counted.
  if (threadErrorMax <= 0) return true;
  const int32_t count = ++threadErrorCount;
  if (count < threadErrorMax) return true;
  if (count == threadErrorMax) {
    StopAllThreadsLocked();
    PostOwnerEvent(-1, "thread error max = " + std::to_string(threadErrorMax));
  }
  return false;
}

void XAIMoveThreadMgr::FromThreadExit(int32_t threadId) {
  if (workThreads) {
    // True for a worker that left by itself, for example because its simulator was gone. It runs
    // on that very thread and cannot join itself, so it is parked in mStopped.
    if (workThreads->FindIndex(threadId) >= 0) {
      std::shared_ptr<XAIMoveThread> worker = workThreads->TakeValueByKey(threadId);
      worker->ExitThread();
      mStopped.push_back(std::move(worker));
    }
    // The end is announced only when no worker is listed. An old worker that leaves after a
    // restart therefore stays silent.
    if (workThreads->Count() > 0) return;
  }
  PostOwnerEvent(0, "");
}

void XAIMoveThreadMgr::PostOwnerEvent(int32_t ret, std::string result) {
  // shared_from_this requires the owner to be held by a shared_ptr, as GetInstance creates it.
  auto self = std::static_pointer_cast<XThreadObj>(shared_from_this());
  XThreadEventQueue::Post(std::make_shared<XThreadEvent>(ret, std::move(result), 0.0f, std::string(), endCsFunc,
                                                         endLuaFunc, false, self));
}

void XAIMoveThreadMgr::OnThreadEvent(XThreadEvent& threadEvent) {
  // The base handling must come before Clear, which drops the end callbacks.
  XThreadObj::OnThreadEvent(threadEvent);
  if (threadEvent.ret == 0) {
    // Checked before Clear, which resets the style to None.
    if (aiStyle == XAIStyle::RVO2D) XLog::Log("AIStyle Finish");
    Clear();
  } else if (threadEvent.ret == -1) {
    XLog::LogError("[ThreadError] ", threadEvent.result);
    Clear();
  }
}
