/*
 * Runs the grid worker's step loop, stepping the tag's shared data under its data lock and passing
 * a failure's text to OnThreadError.
 */
#include "core/thread/XPathGridThread.h"

#include <mutex>

void XPathGridSafeData::Destroy() {
  std::lock_guard lock(DataLock());
  Clear();
}

void XPathGridSafeData::Clear() { std::lock_guard lock(DataLock()); }

std::optional<std::string> XPathGridSafeData::RunStep(int32_t maxItems) {
  (void)maxItems;
  return std::nullopt;
}

void XPathGridThread::ThreadStartFunc() {
  XThreadBase::ThreadStartFunc();
  RunStepLoop([this] {
    // Declared outside the lock's scope so the text outlives it; empty means no failure or no
    // data.
    std::optional<std::string> failure;
    if (auto data = XSafeDataDict<XPathGridSafeData>::GetInstance(threadMgrTag)) {
      std::lock_guard lock(data->DataLock());
      failure = data->RunStep(threadStepCalcMax);
    }
    // Reported after the data lock is released: the report takes the owner lock.
    if (failure) OnThreadError(*failure + " | " + threadMgrTag);
  });
}
