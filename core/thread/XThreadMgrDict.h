#pragma once
// A ready owner of workers kept in a class-wide table by tag: it runs one worker of type T2,
// counts worker errors up to a limit (10), and clears itself on the main thread when its workers
// have left or hit the limit.
//
// T1 is the concrete owner class (derived from XThreadMgrDict<T1, T2>), T2 the worker class
// (derived from XThreadBase); both are made through their parameterless constructors.
//
// C++ lifetime rules on top of the plain design: the table holds owners by std::shared_ptr,
// workers and events link to them weakly; stopped workers are kept until they are joined, which
// happens outside every lock on the main thread (as soon as they have ended; at the latest, with a
// bounded wait, in Destroy or when the owner itself goes).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/thread/XOpRet.h"
#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadObj.h"
#include "foundation/XKeyValueList.h"
#include "foundation/XLog.h"

template <class T1, class T2>
class XThreadMgrDict : public XThreadObj {
 public:
  using WorkerList = XKeyValueList<int32_t, std::shared_ptr<T2>>;

  XThreadMgrDict() : workThreads(std::make_unique<WorkerList>()) {}
  ~XThreadMgrDict() override {
    // Dropped without Destroy (DelInstance, or a table left at exit): the workers must not
    // outlive the owner unstopped. No locks are held here; a worker thread that happens to drop
    // the last link cannot join itself and is skipped by JoinThread.
    std::vector<std::shared_ptr<T2>> workers;
    {
      std::lock_guard lock(OwnerLock());
      StopAllThreadsLocked();
      workers.swap(mStopped);
    }
    for (auto& worker : workers) worker->JoinThread(XThreadBase::JoinBound());
    // A script reference is let go on the main thread only.
    if (threadEvtLuaFunc) XThreadEventQueue::FreeOnMainThread(std::move(threadEvtLuaFunc));
  }

  // ---- the table of owners by tag ----

  // Null for an empty tag; otherwise the tag's owner, made and stored when missing.
  static std::shared_ptr<T1> GetInstance(std::string_view tag) {
    if (tag.empty()) return nullptr;
    std::lock_guard lock(TableLock());
    auto& table = Table();
    if (!table) table = std::make_unique<OwnerTable>();
    auto it = table->find(tag);
    if (it != table->end()) return it->second;
    auto owner = std::make_shared<T1>();
    owner->threadMgrTag = std::string(tag);
    table->emplace(std::string(tag), owner);
    return owner;
  }

  // False for an empty tag; true when no table exists yet; otherwise whether the tag was removed.
  // The owner is not destroyed here (if this was its last link it stops and joins its workers as
  // it goes, outside the table lock).
  static bool DelInstance(std::string_view tag) {
    if (tag.empty()) return false;
    std::shared_ptr<T1> removed;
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

  // Destroy() on every owner, then the table is dropped (the next GetInstance starts a new one).
  // Main thread, holding no lock.
  static void DestroyInstance() {
    std::unique_ptr<OwnerTable> table;
    {
      std::lock_guard lock(TableLock());
      table = std::move(Table());
    }
    if (!table) return;
    for (auto& [tag, owner] : *table) owner->Destroy();
  }

  // ---- settings and control (main thread) ----

  // Step time, step count and test switch for the next start. One worker per owner, whatever
  // threadCnt says.
  bool SetThreadMgrInfo(float stepTime, int32_t stepCalcMax, int32_t threadCnt, bool bTest) {
    (void)threadCnt;
    std::lock_guard lock(OwnerLock());
    threadStepTime = stepTime;
    threadStepCalcMax = stepCalcMax;
    threadMgrTest = bTest;
    threadCount = 1;
    return true;
  }

  // False while workers are listed (or after Destroy); otherwise makes and starts threadCount workers.
  bool StartAllThreads() {
    std::vector<std::shared_ptr<T2>> ended;
    bool started = false;
    {
      std::lock_guard lock(OwnerLock());
      if (workThreads && workThreads->Count() == 0) {
        TakeEndedLocked(ended);
        auto self = std::static_pointer_cast<XThreadObj>(this->shared_from_this());
        for (int32_t i = 0; i < threadCount; ++i) {
          auto worker = std::make_shared<T2>();
          const int32_t id = worker->CreateThread(self, threadStepTime, threadStepCalcMax, threadMgrTest);
          worker->SetThreadId(id);
          workThreads->Add(id, worker);
        }
        for (const auto& worker : workThreads->GetValueList()) worker->StartThread();
        started = true;
      }
    }
    JoinEnded(ended);
    return started;
  }

  int32_t GetWorkThreadsCount() const {
    std::lock_guard lock(OwnerLock());
    return workThreads ? workThreads->Count() : 0;
  }

  void PauseAllThreads(bool bPause) {
    std::lock_guard lock(OwnerLock());
    if (!workThreads) return;
    for (const auto& worker : workThreads->GetValueList()) worker->SetThreadPause(bPause);
  }

  // Tells every worker to leave and empties the list. Any thread (a worker's error report calls it
  // under the owner lock); the stopped workers are joined later on the main thread.
  void StopAllThreads() {
    std::lock_guard lock(OwnerLock());
    StopAllThreadsLocked();
  }

  // Stops the workers, drops the owner's event callbacks and the error count. Main thread.
  void Clear() {
    std::vector<std::shared_ptr<T2>> ended;
    {
      std::lock_guard lock(OwnerLock());
      ClearLocked();
      TakeEndedLocked(ended);
    }
    JoinEnded(ended);
  }

  // Clear, then the worker list goes and every stopped worker is joined (bounded). Main thread,
  // holding no lock. A destroyed owner is not used again.
  void Destroy() override {
    std::vector<std::shared_ptr<T2>> workers;
    {
      std::lock_guard lock(OwnerLock());
      ClearLocked();
      workThreads.reset();
      workers.swap(mStopped);
    }
    XThreadObj::Destroy();
    for (auto& worker : workers) worker->JoinThread(XThreadBase::JoinBound());
  }

  // The owner's own event callbacks (exit 0, limit -1). Main thread.
  void SetThreadEventCallbacks(script::LuaFunctionPtr luaFunc, XOpRet::OpCallback csFunc) {
    std::lock_guard lock(OwnerLock());
    threadEvtLuaFunc = std::move(luaFunc);
    threadEvtCsFunc = std::move(csFunc);
  }

  void SetThreadErrorMax(int32_t errorMax) {
    std::lock_guard lock(OwnerLock());
    threadMgrErrorMax = errorMax;
  }

  // ---- reports (worker side, under the owner lock) ----

  bool FromThreadError(const std::string& result) override {
    XLog::LogWarning(result);
    if (threadMgrErrorMax <= 0) return true;
    const int32_t count = ++threadMgrErrorCount;
    if (count < threadMgrErrorMax) return true;
    if (count == threadMgrErrorMax) {
      StopAllThreadsLocked();
      PostOwnerEvent(-1, "thread error max = " + std::to_string(threadMgrErrorMax));
    }
    return false;
  }

  void FromThreadExit(int32_t exitingId) override {
    if (workThreads) {
      const int32_t index = workThreads->FindIndex(exitingId);
      if (index >= 0) {
        std::shared_ptr<T2> worker = workThreads->TakeValueByKey(exitingId);
        worker->ExitThread();
        mStopped.push_back(std::move(worker));
      }
      if (workThreads->Count() > 0) return;
    }
    PostOwnerEvent(0, "");
  }

  // ---- owner events (main thread) ----

  void OnThreadEvent(XThreadEvent& threadEvent) override {
    XThreadObj::OnThreadEvent(threadEvent);
    if (threadEvent.ret == 0) {
      Clear();
    } else if (threadEvent.ret == -1) {
      XLog::LogError("[ThreadError] ", threadEvent.result);
      Clear();
    }
  }

  // Owner state: written under the owner lock.
  bool threadMgrTest = false;
  int32_t threadMgrErrorMax = 10;
  std::atomic<int32_t> threadMgrErrorCount{0};
  int32_t threadCount = 1;
  float threadStepTime = 0.03f;
  int32_t threadStepCalcMax = 0;
  script::LuaFunctionPtr threadEvtLuaFunc;
  XOpRet::OpCallback threadEvtCsFunc;
  std::unique_ptr<WorkerList> workThreads;

 private:
  using OwnerTable = std::map<std::string, std::shared_ptr<T1>, std::less<>>;

  static std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
  }
  static std::unique_ptr<OwnerTable>& Table() {
    static std::unique_ptr<OwnerTable> table;
    return table;
  }

  void StopAllThreadsLocked() {
    if (!workThreads) return;
    for (const auto& worker : workThreads->GetValueList()) {
      worker->ExitThread();
      mStopped.push_back(worker);
    }
    workThreads->Clear();
  }

  void ClearLocked() {
    StopAllThreadsLocked();
    if (threadEvtLuaFunc) {
      threadEvtLuaFunc->Release();
      threadEvtLuaFunc.reset();
    }
    threadEvtCsFunc = nullptr;
    threadMgrTest = false;
    threadMgrErrorCount = 0;
  }

  // Moves the stopped workers whose bodies have ended out, for joining outside the lock.
  void TakeEndedLocked(std::vector<std::shared_ptr<T2>>& ended) {
    for (auto it = mStopped.begin(); it != mStopped.end();) {
      if ((*it)->IsThreadDone()) {
        ended.push_back(std::move(*it));
        it = mStopped.erase(it);
      } else {
        ++it;
      }
    }
  }

  static void JoinEnded(std::vector<std::shared_ptr<T2>>& ended) {
    for (auto& worker : ended) worker->JoinThread(XThreadBase::JoinBound());
  }

  void PostOwnerEvent(int32_t ret, std::string result) {
    auto self = std::static_pointer_cast<XThreadObj>(this->shared_from_this());
    XThreadEventQueue::Post(std::make_shared<XThreadEvent>(ret, std::move(result), 0.0f, std::string(),
                                                           threadEvtCsFunc, threadEvtLuaFunc, false, self));
  }

  std::vector<std::shared_ptr<T2>> mStopped;  // told to leave, not yet joined
};
