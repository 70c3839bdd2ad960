#pragma once
// One report from a worker to the main thread. Built by XThreadManager::AddThreadEvent on any
// thread; executed on the main thread when the thread manager runs its queue.

#include <cstdint>
#include <memory>
#include <string>

#include "core/script/ScriptState.h"
#include "core/thread/XOpRet.h"

class XThreadObj;

class XThreadEvent {
 public:
  XThreadEvent() = default;
  XThreadEvent(int32_t ret, std::string result, float rate, std::string target, XOpRet::OpCallback csFunc,
               script::LuaFunctionPtr luaFunc, bool bDispose, const std::shared_ptr<XThreadObj>& threadObj);

  // With an owner: the owner's OnThreadEvent, then the link is dropped. An event whose owner has
  // gone meanwhile is dropped (the owner's handling cannot run any more). Without an owner: the
  // callbacks. Main thread only.
  void Execute();
  // The host callback first, then the script callback through XLuaCallUtil::CallFunctionAsync
  // (released afterwards when bDispose is set).
  void DoThreadEventCallback();

  // Whether the event was posted for an owner (alive or not).
  bool HasThreadObj() const { return mHasThreadObj; }
  std::shared_ptr<XThreadObj> ThreadObj() const { return threadObj.lock(); }

  // Weak: a queued event never keeps its owner alive, and an owner destroyed before the event
  // runs is seen as gone rather than as freed memory.
  std::weak_ptr<XThreadObj> threadObj;
  XOpRet::OpCallback csFunc;
  // Copied on workers (the shared count is atomic) but called, released and freed on the main
  // thread only: an event refused on a worker is handed to XThreadEventQueue::FreeOnMainThread.
  script::LuaFunctionPtr luaFunc;
  bool bDispose = false;
  int32_t ret = 0;
  std::string result;
  std::string target;
  float rate = 0.0f;

 private:
  bool mHasThreadObj = false;
};
