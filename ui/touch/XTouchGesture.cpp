/*
 * Gives callbacks live readings from the recognizer through a weak reference, locked for each
 * read, and delivers events to native and script callbacks alike. Once the recognizer is gone or
 * the record is disposed, the readings fall back to zero and Enable does nothing.
 */
#include "ui/touch/XTouchGesture.h"

#include <exception>

#include "engine/Log.h"
#include "ui/touch/TKAbstractGestureRecognizer.h"
#include "ui/touch/TouchKit.h"

int XTouchGesture::touchCount() const {
  auto r = mRecognizer.lock();
  return r ? r->GetTouchCount() : 0;
}

engine::Vector2 XTouchGesture::position() const {
  auto r = mRecognizer.lock();
  return r ? r->touchLocation() : engine::Vector2{};
}

void XTouchGesture::Dispose() {
  // The locked pointer keeps the recognizer alive while the core lets go of it, and the removal
  // must come before the reference is reset.
  if (auto r = mRecognizer.lock()) TouchKit::removeGestureRecognizer(r);
  mRecognizer.reset();
  if (luaFuncList) {
    // The list is emptied before any Release runs, so a nested or later Dispose finds nothing to
    // release twice.
    auto functions = std::move(*luaFuncList);
    luaFuncList.reset();
    for (const auto& f : functions)
      if (f) f->Release();
  }
}

void XTouchGesture::Enable(bool b) {
  if (auto r = mRecognizer.lock()) r->enabled = b;
}

void XTouchGesture::AddLuaFunc(script::LuaFunctionPtr luaFunc) {
  // Null functions are stored too; Dispose skips them.
  if (!luaFuncList) luaFuncList.emplace();
  luaFuncList->push_back(std::move(luaFunc));
}

std::string XTouchGesture::ToString() const {
  auto r = mRecognizer.lock();
  auto b = [](bool v) { return v ? std::string("True") : std::string("False"); };
  return "[" + (r ? r->touchClassName() : std::string("XTouchGesture")) + "] state: " +
         (r ? tk::StateName(r->state()) : "None") + " touchTag: " + touchTag + ", isTouchOnUI: " + b(isTouchOnUI) +
         ", position: " + tk::Text(position()) + ", position_Prev: " + tk::Text(position_Prev) +
         ",panDelta: " + tk::Text(panDelta) + ", pinchDelta: " + tk::Text(pinchDelta) +
         ",swipeVelocity: " + tk::Text(swipeVelocity) + ", swipeTKDir: " + tk::DirectionName(swipeTKDir) +
         ",passTime: " + tk::Text(passTime) + ", startPoint: " + tk::Text(startPoint) +
         ", endPoint: " + tk::Text(endPoint) + ", tapDelta: " + tk::Text(tapDelta);
}

namespace tk {

void Raise(const TKGestureEvent& event, const std::shared_ptr<XTouchGesture>& record) {
  // a callback may change the event while it runs: walk the callbacks it had when raised
  auto handlers = event.Handlers();
  if (!handlers) return;
  for (const auto& entry : handlers->Entries()) {
    try {
      // An entry with a bridge is a script callback; any other holds a native function of type Fn,
      // which the cast relies on.
      if (entry.Bridge())
        TKGestureAction::CallBridge(*entry.Bridge(), record);
      else
        (*static_cast<TKGestureAction::Fn*>(entry.Native()))(record);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e.what());
    }
  }
}

}  // namespace tk
