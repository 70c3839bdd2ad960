#pragma once
// The worker that steps a crowd's avoidance simulator when the crowd runs in worker mode, and its
// owner, one per crowd tag, kept in a class-wide table. There is always exactly one worker.
//
// The worker finds its tag's simulator each pass (it never makes one: a crowd that went away
// stays gone) and holds it, and the simulator's lock, for one step. It releases the lock before
// it reports to its owner, so it never holds both; the main thread never takes a simulator's
// lock while holding an owner's. Stopped workers are joined on the main thread outside every
// lock, within the framework's bound (in Destroy, and when the owner goes).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ai/XAIMoveTypes.h"
#include "core/script/ScriptState.h"
#include "core/thread/XOpRet.h"
#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadObj.h"
#include "foundation/XKeyValueList.h"

class XAIMoveThread : public XThreadBase {
 public:
  std::string aiMgrTag;
  XAIStyle aiStyle = XAIStyle::None;

  // Makes the thread (started by StartThread) for a crowd; its id, or 0 with the error
  // "CreateAIMoveThread | {0}".
  int32_t CreateThread(const std::shared_ptr<XThreadObj>& mgr, const std::string& tag, XAIStyle style,
                       float stepTime, bool bThreadTest);
  void ThreadStartFunc() override;

  // Called on the worker inside each step, holding the simulator's lock, with the tag; a throw
  // counts as a failed step. Tests use it to make steps fail or last; empty by default.
  static void SetStepProbe(std::function<void(const std::string& tag)> probe);

 protected:
  const char* CreateThreadErrorText() const override;
};

class XAIMoveThreadMgr : public XThreadObj {
 public:
  using WorkerList = XKeyValueList<int32_t, std::shared_ptr<XAIMoveThread>>;

  XAIMoveThreadMgr();
  ~XAIMoveThreadMgr() override;

  // ---- the table by tag (main thread) ----
  static std::shared_ptr<XAIMoveThreadMgr> GetInstance(std::string_view tag);
  // False for an empty tag; true when there is no table; otherwise whether the tag was removed.
  static bool DelInstance(std::string_view tag);
  // Destroy() on every owner, then the table goes. The thread manager's crowd stop.
  static void DestroyInstance();
  // Makes the thread manager's shutdown stop every crowd owner. Main thread, at start-up.
  static void InstallThreadStops();

  // ---- control (main thread) ----
  // One worker whatever threadCnt says.
  bool SetThreadMgrInfo(XAIStyle style, float stepTime, int32_t threadCnt, bool bTest);
  bool StartAllThreads();
  void StopAllThreads();
  void PauseAllThreads(bool pause);
  int32_t GetWorkThreadsCount() const;
  void Clear();
  void Destroy() override;

  // ---- reports (worker side, under the owner lock) and events (main thread) ----
  bool FromThreadError(const std::string& message) override;
  void FromThreadExit(int32_t threadId) override;
  void OnThreadEvent(XThreadEvent& threadEvent) override;

  // Owner state, written under the owner lock.
  std::string aiMgrTag;
  XAIStyle aiStyle = XAIStyle::None;
  float threadStepTime = 0.03f;
  int32_t threadCount = 1;
  bool threadMgrTest = false;
  int32_t threadErrorMax = 10;  // 0 or less: no limit
  std::atomic<int32_t> threadErrorCount{0};
  bool threadMgrPause = false;
  script::LuaFunctionPtr endLuaFunc;
  XOpRet::OpCallback endCsFunc;
  std::unique_ptr<WorkerList> workThreads;

 private:
  void StopAllThreadsLocked();
  void ClearLocked();
  void TakeEndedLocked(std::vector<std::shared_ptr<XAIMoveThread>>& ended);
  void PostOwnerEvent(int32_t ret, std::string result);

  std::vector<std::shared_ptr<XAIMoveThread>> mStopped;  // told to leave, not yet joined
};
