/*
 * Runs the loop of a grid tag's worker thread and registers the shutdown hooks. Each pass sleeps,
 * looks the tag's data up again and runs one batch on it; an exit request, missing data or a
 * refused error ends the loop.
 */
#include "ai/XPathGridThread.h"

#include <exception>
#include <mutex>

#include "ai/XPathGridSafeData.h"
#include "core/thread/XThreadManager.h"
#include "foundation/XLog.h"

namespace {
std::mutex gProbeLock;
std::function<void(const std::string&)> gProbe;
}  // namespace

void XPathGridThread::SetBatchProbe(std::function<void(const std::string& tag)> probe) {
  std::lock_guard lock(gProbeLock);
  gProbe = std::move(probe);
}

// The sleep stands at the head of the loop so that a paused worker, which goes straight to the
// next pass, does not spin.
void XPathGridThread::ThreadStartFunc() {
  XThreadBase::ThreadStartFunc();
  XLog::Log("[thread] XPathGridThread-" + std::to_string(threadId) + " start");
  for (;;) {
    SleepFor(StepSleep());
    if (IsThreadExit()) break;
    if (IsThreadPause() || threadWorking.load()) continue;
    std::shared_ptr<XPathGridSafeData> data = XSafeDataDict<XPathGridSafeData>::FindInstance(threadMgrTag);
    if (!data) break;
    threadWorking.store(true);
    bool failed = false;
    std::string failure;
    try {
      std::function<void(const std::string&)> probe;
      {
        // The probe is copied under the lock and called outside it, so a slow probe does not block
        // SetBatchProbe.
        std::lock_guard lock(gProbeLock);
        probe = gProbe;
      }
      if (probe) probe(threadMgrTag);
      data->UpdateGridPathFinding(threadStepCalcMax);
    } catch (const std::exception& error) {
      failed = true;
      failure = error.what();
    }
    // Reached after a caught exception too, since a flag left true would make every later pass
    // skip its batch.
    threadWorking.store(false);
    data.reset();  // not kept across the sleep
    if (failed && !OnThreadError(failure + " | " + threadMgrTag)) break;
  }
  XLog::Log("[thread] XPathGridThread-" + std::to_string(threadId) + " exit");
  OnThreadExit();
}

void XPathGridThreadMgr::InstallThreadStops() {
  XThreadManager::SetStopHook(XThreadStopStep::PathGrid, [] { XPathGridThreadMgr::DestroyInstance(); });
  XThreadManager::SetStopHook(XThreadStopStep::PathGridData,
                              [] { XSafeDataDict<XPathGridSafeData>::DestroyInstance(); });
}
