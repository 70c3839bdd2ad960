#pragma once
// An asynchronous engine operation (a bundle's creation, an asset load): done, progress, a
// completed callback, and awaitable from a per-frame task:
//
//   auto request = engine::AssetBundle::LoadFromFileAsync(path);
//   co_await *request;  // resumed in the task phase of the frame it completes in
//
// Operations complete on the main thread only.

#include <atomic>
#include <memory>

#include "engine/Coroutine.h"
#include "engine/Event.h"

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
 public:
  using CompletedHandler = Callback<void(AsyncOperation&)>;

  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool isDone() const { return mDone; }
  // 0 to 1; 1 once done.
  float progress() const { return mDone ? 1.0f : mProgress->load(std::memory_order_relaxed); }

  // Called once when the operation completes; at once when it already has.
  void AddCompleted(CompletedHandler handler);
  bool RemoveCompleted(const CallbackKey& key) { return mCompleted.Remove(key); }
  bool hasCompletedHandlers() const { return !mCompleted.empty(); }

  struct Awaiter {
    AsyncOperation* operation;
    bool await_ready() const noexcept { return !operation || operation->isDone(); }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() noexcept { return {this}; }

 protected:
  AsyncOperation() : mProgress(std::make_shared<std::atomic<float>>(0.0f)) {}
  // Marks the operation done and raises the completed callbacks (main thread).
  void Complete();
  // Shared with the worker that advances it.
  std::shared_ptr<std::atomic<float>> mProgress;

 private:
  bool mDone = false;
  Event<AsyncOperation&> mCompleted;
};

}  // namespace engine
