/*
 * Delivers one event on the main thread: Execute offers it to its owner first, while an event
 * created without one goes straight to its host and script callbacks.
 */
#include "core/thread/XThreadEvent.h"

#include "core/script/XLuaCallUtil.h"

#include "engine/MainThread.h"
#include "core/thread/XThreadObj.h"

XThreadEvent::XThreadEvent(int32_t ret_, std::string result_, float rate_, std::string target_,
                           XOpRet::OpCallback csFunc_, script::LuaFunctionPtr luaFunc_, bool bDispose_,
                           const std::shared_ptr<XThreadObj>& threadObj_)
    : threadObj(threadObj_),
      csFunc(std::move(csFunc_)),
      luaFunc(std::move(luaFunc_)),
      bDispose(bDispose_),
      ret(ret_),
      result(std::move(result_)),
      target(std::move(target_)),
      rate(rate_),
      mHasThreadObj(threadObj_ != nullptr) {}

void XThreadEvent::Execute() {
  ENGINE_ASSERT_MAIN_THREAD();
  if (mHasThreadObj) {
    std::shared_ptr<XThreadObj> owner = threadObj.lock();
    threadObj.reset();
    // Cleared before the owner is called, so a further Execute of this event runs the callbacks
    // directly. The flag also tells an expired owner from none at all: when the owner is gone, the
    // event is dropped without callbacks.
    mHasThreadObj = false;
    if (owner) owner->OnThreadEvent(*this);
    return;
  }
  DoThreadEventCallback();
}

void XThreadEvent::DoThreadEventCallback() {
  ENGINE_ASSERT_MAIN_THREAD();
  if (csFunc) csFunc(ret, result, rate, target);
  if (luaFunc && luaFunc->IsAlive()) {
    XLuaCallUtil::CallFunctionAsync(false, luaFunc, ret, result, rate, target);
    if (bDispose) {
      luaFunc->Release();
      luaFunc.reset();
    }
  }
}
