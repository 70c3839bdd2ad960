/*
 * Takes one worker thread through a fixed order: CreateThread starts it blocked at a gate,
 * StartThread opens the gate, and Body runs ThreadStartFunc and then marks the worker done.
 * mGateLock guards the started and done flags, which the gate, JoinThread and IsThreadDone read.
 * Leaving is requested through both the exit flag, which the step loop tests, and the stop source,
 * which wakes the gate and any sleep.
 */
#include "core/thread/XThreadBase.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <system_error>

#include "core/thread/XThreadObj.h"
#include "foundation/XGlobalization.h"
#include "foundation/XLog.h"

namespace {
std::atomic<int32_t> gNextThreadId{1};
std::atomic<int64_t> gJoinBoundMs{2000};
std::atomic<int64_t> gErrorPauseMs{500};
}  // namespace

XThreadBase::~XThreadBase() {
  if (!mThread.joinable()) return;
  if (mThread.get_id() == std::this_thread::get_id()) {
    // The last holder was the worker's own thread as its body ended: nothing left to wait for.
    mThread.detach();
    return;
  }
  // Only reached once the thread has let go of the worker (its body has ended or never started).
  mStop.request_stop();
  mThread.join();
}

int32_t XThreadBase::CreateThread(const std::shared_ptr<XThreadObj>& mgr, float stepTime, int32_t stepCalcMax,
                                  bool bThreadTest) {
  try {
    // The thread waits at its start gate holding only a weak link, so a worker dropped before it
    // starts is destroyed (and its thread released) as usual.
    std::weak_ptr<XThreadBase> weak = weak_from_this();
    if (weak.expired()) throw std::logic_error("worker not held by a shared_ptr");
    mThread = std::jthread([this, weak](std::stop_token stop) {
      {
        std::unique_lock lock(mGateLock);
        // The stop token ends this wait too, so a worker told to leave before StartThread gets
        // past here with mStarted still false.
        mGateCv.wait(lock, stop, [this] { return mStarted; });
        if (!mStarted) {
          // Without this, JoinThread on a worker that was never started would wait its whole bound
          // and then detach.
          mDone = true;
          mDoneCv.notify_all();
          return;
        }
      }
      // self holds the worker until Body returns; if it is the last holder, the destructor runs on
      // this very thread. A null lock means destruction has begun, and the body is skipped.
      if (std::shared_ptr<XThreadBase> self = weak.lock()) self->Body(std::move(stop));
    });
    mStop = mThread.get_stop_source();
  } catch (const std::exception& error) {
    XLog::LogError(CreateThreadErrorText(), error.what());
    return 0;
  }
  // These plain fields need no lock here, because the body cannot read them before StartThread has
  // opened the gate.
  threadMgr = mgr;
  threadMgrTag = mgr ? mgr->threadMgrTag : std::string();
  threadStepTime = stepTime;
  threadStepCalcMax = stepCalcMax;
  threadTest = bThreadTest;
  return gNextThreadId.fetch_add(1);
}

bool XThreadBase::StartThread() {
  if (!mThread.joinable()) return false;
  {
    std::lock_guard lock(mGateLock);
    mStarted = true;
  }
  mGateCv.notify_all();
  return true;
}

void XThreadBase::Body(std::stop_token stop) {
  (void)stop;
  try {
    ThreadStartFunc();
  } catch (const std::exception& error) {
    // A body must not end the process; the owner hears of the leaving worker as usual.
    XLog::LogError("thread exception | ", threadMgrTag, " | ", error.what());
    OnThreadExit();
  }
  MarkDone();
}

void XThreadBase::MarkDone() {
  {
    std::lock_guard lock(mGateLock);
    mDone = true;
  }
  mDoneCv.notify_all();
}

void XThreadBase::ThreadStartFunc() { XGlobalization::FixThreadFloatParseDot(); }

void XThreadBase::ExitThread() {
  threadExit.exchange(1);
  threadWorking.store(false);
  mStop.request_stop();
}

void XThreadBase::SetThreadExit(bool exit) { threadExit.exchange(exit ? 1 : 0); }
void XThreadBase::SetThreadPause(bool pause) { threadPause.exchange(pause ? 1 : 0); }

bool XThreadBase::OnThreadError(const std::string& result) {
  if (std::shared_ptr<XThreadObj> owner = threadMgr.lock()) {
    bool goOn;
    {
      // Released before the pause below, so the owner lock is not held while the worker sleeps.
      std::lock_guard lock(owner->OwnerLock());
      goOn = owner->FromThreadError(result);
    }
    if (goOn) {
      SleepFor(ErrorPause());
      return true;
    }
  }
  ExitThread();
  return false;
}

void XThreadBase::OnThreadExit() {
  std::shared_ptr<XThreadObj> owner = threadMgr.lock();
  if (!owner) return;
  std::lock_guard lock(owner->OwnerLock());
  owner->FromThreadExit(threadId);
}

bool XThreadBase::SleepFor(std::chrono::milliseconds duration) {
  std::stop_token stop = mStop.get_token();
  if (duration.count() <= 0) {
    std::this_thread::yield();
    return !stop.stop_requested();
  }
  std::unique_lock lock(mSleepLock);
  // The predicate is constantly false, so the wait ends only on timeout or stop, and the stop
  // state decides the result.
  return !mSleepCv.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

std::chrono::milliseconds XThreadBase::StepSleep() const {
  // With the default 0.03f the product is just under 30 and rounds up to 30 ms; a negative or NaN
  // step time gives 0, where SleepFor merely yields.
  const double ms = std::ceil(static_cast<double>(threadStepTime) * 1000.0);
  return std::chrono::milliseconds(ms > 0 ? static_cast<int64_t>(ms) : 0);
}

bool XThreadBase::IsThreadDone() const {
  if (!mThread.joinable()) return true;
  std::lock_guard lock(mGateLock);
  return mDone;
}

bool XThreadBase::JoinThread(std::chrono::milliseconds bound) {
  if (!mThread.joinable()) return true;
  if (mThread.get_id() == std::this_thread::get_id()) return false;  // a thread cannot join itself
  ExitThread();
  {
    std::unique_lock lock(mGateLock);
    // A thread's join has no time limit, so the bounded wait is on mDone; once that is set, the
    // join below waits only for the thread's last instructions.
    if (!mDoneCv.wait_for(lock, bound, [this] { return mDone; })) {
      lock.unlock();
      XLog::LogError("thread join timeout | ", threadMgrTag, " | ", threadId);
      mThread.detach();
      return false;
    }
  }
  mThread.join();
  return true;
}

void XThreadBase::SetJoinBound(std::chrono::milliseconds bound) { gJoinBoundMs.store(bound.count()); }
std::chrono::milliseconds XThreadBase::JoinBound() { return std::chrono::milliseconds(gJoinBoundMs.load()); }
void XThreadBase::SetErrorPause(std::chrono::milliseconds pause) { gErrorPauseMs.store(pause.count()); }
std::chrono::milliseconds XThreadBase::ErrorPause() { return std::chrono::milliseconds(gErrorPauseMs.load()); }
