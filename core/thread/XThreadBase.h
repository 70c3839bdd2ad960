#pragma once
// The base of a worker: its thread, its step settings, its atomic exit, pause and working flags,
// and its error and exit reports to its owner.
//
// Lifetime: a worker is held by std::shared_ptr. Its running thread keeps it alive, so a worker is
// never freed under its own thread; the owner links weakly. Stopping is cooperative (exit flag plus
// the thread's stop token, which also cuts sleeps short); the main thread joins a stopped worker
// with JoinThread, outside every lock, waiting a bounded time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

class XThreadObj;

class XThreadBase : public std::enable_shared_from_this<XThreadBase> {
 public:
  XThreadBase() = default;
  XThreadBase(const XThreadBase&) = delete;
  XThreadBase& operator=(const XThreadBase&) = delete;
  virtual ~XThreadBase();

  // Makes the thread (not yet running its body) and takes the owner's settings; the thread's
  // identifier, unique among workers and non-zero. 0 with the error "CreateThread | {0}" when no
  // thread could be made. The worker must already be held by a std::shared_ptr.
  int32_t CreateThread(const std::shared_ptr<XThreadObj>& mgr, float stepTime, int32_t stepCalcMax, bool bThreadTest);
  // Lets the body run; false when no thread was created.
  bool StartThread();

  // Asks the worker to leave at its next check; does not wait.
  virtual void ExitThread();
  // The thread body. Overrides call the base first (it fixes the thread's number format to "."),
  // then loop (see RunStepLoop).
  virtual void ThreadStartFunc();

  void SetThreadExit(bool exit);
  void SetThreadPause(bool pause);
  bool IsThreadExit() const { return threadExit.load() == 1; }
  bool IsThreadPause() const { return threadPause.load() == 1; }
  void SetThreadId(int32_t id) { threadId = id; }

  // Worker side. A failed step: the owner counts it (under its lock); true: the worker waits the
  // error pause and goes on; false: it has been told to leave.
  bool OnThreadError(const std::string& result);
  // Worker side, as the body ends: tells the owner (under its lock).
  void OnThreadExit();

  // Main thread, outside every lock: tells the worker to leave and waits for its body to end, at
  // most `bound`. A worker still busy then is logged ("thread join timeout | {tag} | {id}") and
  // detached; it keeps itself alive until it ends. True when the thread is gone.
  bool JoinThread(std::chrono::milliseconds bound);
  // The body has ended, or never will run (no thread).
  bool IsThreadDone() const;

  // Waiting limits, process-wide: the join bound used by owners (2 s) and the pause after a
  // tolerated error (500 ms). Tests shorten them.
  static void SetJoinBound(std::chrono::milliseconds bound);
  static std::chrono::milliseconds JoinBound();
  static void SetErrorPause(std::chrono::milliseconds pause);
  static std::chrono::milliseconds ErrorPause();

  std::string threadMgrTag;
  std::weak_ptr<XThreadObj> threadMgr;
  bool threadTest = false;
  float threadStepTime = 0.03f;
  int32_t threadStepCalcMax = 0;
  std::atomic<int32_t> threadExit{0};
  std::atomic<int32_t> threadPause{0};
  std::atomic<bool> threadWorking{false};
  int32_t threadId = 0;

 protected:
  // The step loop of the worker contract: sleep the step time; leave on the exit flag; skip the
  // pass while paused or working; otherwise run one step with threadWorking set. After the loop,
  // OnThreadExit. `step` returns normally; it reports failures itself (OnThreadError).
  template <class Step>
  void RunStepLoop(Step&& step) {
    for (;;) {
      SleepFor(StepSleep());
      if (IsThreadExit()) break;
      if (IsThreadPause() || threadWorking.load()) continue;
      threadWorking.store(true);
      step();
      threadWorking.store(false);
    }
    OnThreadExit();
  }

  // The start of the error logged when no thread could be made.
  virtual const char* CreateThreadErrorText() const { return "CreateThread | "; }
  // Sleeps, cut short when the worker is told to leave; false in that case.
  bool SleepFor(std::chrono::milliseconds duration);
  // ceil(threadStepTime * 1000) milliseconds.
  std::chrono::milliseconds StepSleep() const;

 private:
  void Body(std::stop_token stop);
  void MarkDone();

  std::jthread mThread;
  std::stop_source mStop;  // copy of the thread's stop source, usable from any thread

  mutable std::mutex mGateLock;
  std::condition_variable_any mGateCv;
  bool mStarted = false;  // guarded by mGateLock
  bool mDone = false;     // guarded by mGateLock
  std::condition_variable mDoneCv;

  std::mutex mSleepLock;
  std::condition_variable_any mSleepCv;
};
