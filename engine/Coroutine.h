#pragma once
// Per-frame tasks: C++20 coroutines owned by a MonoBehaviour and resumed by the World's frame.
//
//   engine::Task Mover::Walk() {
//     co_await engine::NextFrame{};          // resumed in the next frame's task phase
//     co_await engine::WaitSeconds{1.5f};    // scaled game time
//     co_await engine::WaitRealtime{0.5f};   // real time
//     co_await engine::WaitUntil{[&] { return ready; }};
//     co_await Other();                      // another Task, run to its end as part of this one
//     co_await engine::EndOfFrame{};         // resumed after the cameras, before destroys
//   }
//   StartCoroutine(Walk());
//
// StartCoroutine runs the task at once up to its first wait. A task ends when its body returns,
// when it is stopped, or when its owner is deactivated or destroyed (its frame, with every local,
// is destroyed then). An exception that escapes the task is logged and ends only that task.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class MonoBehaviour;
struct CoroutineState;

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    CoroutineState* runner = nullptr;                  // the started task this frame belongs to
    std::coroutine_handle<promise_type> continuation;  // the task awaiting this one
    std::exception_ptr exception;

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception();
  };

  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;
  };

  Task() = default;
  Task(Task&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      mHandle = std::exchange(other.mHandle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(mHandle); }
  bool done() const { return !mHandle || mHandle.done(); }
  Handle handle() const { return mHandle; }
  Handle Release() { return std::exchange(mHandle, {}); }

  Awaiter operator co_await() && noexcept { return {mHandle}; }
  Awaiter operator co_await() & noexcept { return {mHandle}; }

 private:
  explicit Task(Handle h) : mHandle(h) {}
  void Reset() {
    if (mHandle) mHandle.destroy();
    mHandle = {};
  }
  Handle mHandle;
};

// A started task as its owner and others see it: tests for running, can be stopped or awaited.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::weak_ptr<CoroutineState> state) : mState(std::move(state)) {}

  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  const std::weak_ptr<CoroutineState>& state() const { return mState; }
  friend bool operator==(const Coroutine& a, const Coroutine& b) {
    return !a.mState.owner_before(b.mState) && !b.mState.owner_before(a.mState);
  }

  struct Awaiter {
    std::weak_ptr<CoroutineState> other;
    bool await_ready() const noexcept;
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
  };
  // Waits until the other task has ended (checked in each frame's task phase).
  Awaiter operator co_await() const noexcept { return {mState}; }

 private:
  std::weak_ptr<CoroutineState> mState;
};

// Wait kinds. Each suspends the task; the World resumes it in the phase named.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Scaled game time (Time::time); resumed in the first later frame that reaches it.
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Real time (Time::realtimeSinceStartup), unaffected by the time scale.
struct WaitRealtime {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Goes on at once when the predicate already holds, else in the first task phase where it does.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || predicate(); }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || !predicate(); }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
