/*
 * Passes control between nested task frames and records what a suspended task waits for. Awaiting
 * a Task hands the parent's runner to the child and jumps straight into it; the child's end jumps
 * back to the parent. Each wait kind fills its own fields of the shared runner, then calls Suspend
 * to make the awaiting frame the one to resume.
 */
#include "engine/Coroutine.h"

#include <cxxabi.h>

#include "engine/CoroutineState.h"
#include "engine/Time.h"

namespace engine {

void Task::promise_type::unhandled_exception() {
  // A script VM's error unwinding through us is not ours to keep: let it go on.
  if (abi::__cxa_current_exception_type() == nullptr) throw;
  // Held in the promise while the frame goes on to its final suspend; an awaiting parent rethrows
  // it in await_resume.
  exception = std::current_exception();
}

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    // The parent is the innermost live frame again, so leaf must stop naming this finished child.
    if (p.runner) p.runner->leaf = p.continuation;
    return p.continuation;
  }
  // A root frame has no parent: control returns to whoever resumed it.
  return std::noop_coroutine();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Handle parent) noexcept {
  auto& cp = child.promise();
  cp.runner = parent.promise().runner;
  cp.continuation = parent;
  if (cp.runner) cp.runner->leaf = child;
  return child;
}

void Task::Awaiter::await_resume() const {
  if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

bool Coroutine::IsRunning() const {
  auto s = mState.lock();
  return s && !s->finished;
}

bool Coroutine::Awaiter::await_ready() const noexcept {
  auto s = other.lock();
  return !s || s->finished;
}

void Coroutine::Awaiter::await_suspend(Task::Handle h) const noexcept {
  if (auto* r = h.promise().runner) {
    r->other = other;
    r->Suspend(h, CoroutineState::Wait::Other);
  }
}

namespace {
CoroutineState* RunnerOf(Task::Handle h) { return h.promise().runner; }
}  // namespace

void NextFrame::await_suspend(Task::Handle h) const noexcept {
  if (auto* r = RunnerOf(h)) {
    r->frame = Time::frameCount();
    r->Suspend(h, CoroutineState::Wait::NextFrame);
  }
}

void EndOfFrame::await_suspend(Task::Handle h) const noexcept {
  if (auto* r = RunnerOf(h)) {
    r->frame = Time::frameCount();
    r->Suspend(h, CoroutineState::Wait::EndOfFrame);
  }
}

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
  if (auto* r = RunnerOf(h)) {
    r->frame = Time::frameCount();
    // An absolute deadline: 1.5 seconds awaited at time 10 gives 11.5.
    r->until = Time::timeAsDouble() + seconds;
    r->Suspend(h, CoroutineState::Wait::Seconds);
  }
}

void WaitRealtime::await_suspend(Task::Handle h) const noexcept {
  if (auto* r = RunnerOf(h)) {
    r->frame = Time::frameCount();
    r->until = Time::realtimeSinceStartupAsDouble() + seconds;
    r->Suspend(h, CoroutineState::Wait::Realtime);
  }
}

void WaitUntil::await_suspend(Task::Handle h) const {
  if (auto* r = RunnerOf(h)) {
    r->predicate = predicate;
    r->frame = Time::frameCount();
    r->Suspend(h, CoroutineState::Wait::Until);
  }
}

void WaitWhile::await_suspend(Task::Handle h) const {
  if (auto* r = RunnerOf(h)) {
    r->predicate = predicate;
    r->frame = Time::frameCount();
    r->Suspend(h, CoroutineState::Wait::While);
  }
}

}  // namespace engine
