/*
 * Ties the event queue to the manager's life: creation opens it, each update drains it, and
 * destruction closes it before the worker-owning systems are stopped. The stop functions live in a
 * static array rather than in the instance, so they can be installed before a manager exists and
 * remain after it goes.
 */
#include "core/thread/XThreadManager.h"

#include <array>
#include <deque>

#include "core/XManagerName.h"
#include "core/thread/XThreadEventQueue.h"
#include "engine/MainThread.h"

namespace {

std::array<std::function<void()>, 4>& StopHooks() {
  // The stops come with the layers that own the workers, which install them at start-up.
  static std::array<std::function<void()>, 4> hooks;
  return hooks;
}

}  // namespace

void XThreadManager::Awake() {
  mManagerName = XManagerName::Thread;
  XUManager::Awake();
  gInstance = this;
  XThreadEventQueue::Open();
}

void XThreadManager::Update() { XThreadEventQueue::RunAll(); }

void XThreadManager::OnDestroy() {
  OnDestroyBefore();
  {
    // Queued events are dropped unrun (freed here, on the main thread, outside the queue lock).
    std::deque<std::shared_ptr<XThreadEvent>> dropped = XThreadEventQueue::Close();
  }
  // Runs after the queue is closed, so whatever workers report while being stopped is refused
  // instead of waiting for a run that will not come.
  DestroyAllThreadManager();
  // Guards against clearing the pointer when a later manager has already taken it over.
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

void XThreadManager::InsertThreadEvent(std::shared_ptr<XThreadEvent> threadEvent) {
  XThreadEventQueue::Post(std::move(threadEvent));
}

void XThreadManager::AddThreadEvent(int32_t ret, std::string result, float rate, std::string target,
                                    XOpRet::OpCallback csFunc, script::LuaFunctionPtr luaFunc, bool bDispose,
                                    const std::shared_ptr<XThreadObj>& threadObj) {
  AddThreadEvent(std::make_shared<XThreadEvent>(ret, std::move(result), rate, std::move(target),
                                                std::move(csFunc), std::move(luaFunc), bDispose, threadObj));
}

void XThreadManager::AddThreadEvent(std::shared_ptr<XThreadEvent> threadEvent) {
  XThreadEventQueue::Post(std::move(threadEvent));
}

void XThreadManager::DestroyAllThreadManager() {
  ENGINE_ASSERT_MAIN_THREAD();
  for (const auto& stop : StopHooks()) {
    // A step without an installed stop holds an empty std::function, and calling that would throw.
    if (stop) stop();
  }
}

void XThreadManager::SetStopHook(XThreadStopStep step, std::function<void()> stop) {
  StopHooks().at(static_cast<size_t>(step)) = std::move(stop);
}
