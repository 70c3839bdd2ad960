#include "engine/AsyncOperation.h"

#include "engine/CoroutineState.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

namespace engine {

void AsyncOperation::AddCompleted(CompletedHandler handler) {
  if (!handler) return;
  if (mDone) {
    ENGINE_CONTAIN(handler(*this));
    return;
  }
  mCompleted.Add(std::move(handler));
}

void AsyncOperation::Complete() {
  ENGINE_ASSERT_MAIN_THREAD();
  if (mDone) return;
  mDone = true;
  mProgress->store(1.0f, std::memory_order_relaxed);
  Event<AsyncOperation&> handlers = std::move(mCompleted);
  mCompleted.Clear();
  handlers.InvokeAll(*this);
}

void AsyncOperation::Awaiter::await_suspend(Task::Handle h) const {
  if (auto* r = h.promise().runner) {
    // The predicate lives in the task's record, not in this awaiter: it holds the operation
    // weakly, so a task that outlives it goes on.
    r->predicate = [weak = operation->weak_from_this()] {
      auto op = weak.lock();
      return !op || op->isDone();
    };
    r->frame = Time::frameCount();
    r->Suspend(h, CoroutineState::Wait::Until);
  }
}

}  // namespace engine
