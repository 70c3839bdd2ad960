#pragma once
// XTouchGesture: the record that every gesture callback receives, one per recognizer and reused
// for each of its events. The recognizer owns its record; the record refers back to it weakly,
// so a record that outlives its recognizer (filed under a tag, held by a script) reads as one
// without a recognizer. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/Vector.h"
#include "ui/touch/TKTypes.h"

class TKAbstractGestureRecognizer;
class XTouchGesture;

// The callback type of the recognizers' events, and the events themselves (scripts add and
// remove callbacks with + and -).
using TKGestureAction = script::Delegate<void(const std::shared_ptr<XTouchGesture>&), struct TKGestureActionTag>;
using TKGestureEvent = script::Event<TKGestureAction>;

class XTouchGesture {
 public:
  std::string touchTag;
  bool isTouchOnUI = false;
  // The script functions of the gesture's handlers; none once disposed.
  std::optional<std::vector<script::LuaFunctionPtr>> luaFuncList{std::in_place};
  engine::Vector2 position_Prev;
  engine::Vector2 startPoint;
  engine::Vector2 endPoint;
  float passTime = 0;
  float tapDelta = 0;
  float panDelta = 0;
  float pinchDelta = 0;
  float swipeVelocity = 0;
  TKSwipeDirection swipeTKDir = TKSwipeDirection::All;

  std::shared_ptr<TKAbstractGestureRecognizer> recognizer() const { return mRecognizer.lock(); }
  void set_recognizer(const std::shared_ptr<TKAbstractGestureRecognizer>& r) { mRecognizer = r; }
  // The recognizer's tracked touches and their mean position, read now; 0 and (0, 0) without one.
  int touchCount() const;
  engine::Vector2 position() const;

  // Takes the recognizer out of the gesture core and releases the script functions; the record
  // stays filed under its tag. A second call does nothing.
  void Dispose();
  void Enable(bool b);
  // A disposed record starts a new list, which a later Dispose releases.
  void AddLuaFunc(script::LuaFunctionPtr luaFunc);
  std::string ToString() const;

 private:
  friend class TKAbstractGestureRecognizer;
  std::weak_ptr<TKAbstractGestureRecognizer> mRecognizer;
};

namespace tk {
// Raises an event with the record: each callback runs on its own, and one that fails is logged
// and does not keep the others from running.
void Raise(const TKGestureEvent& event, const std::shared_ptr<XTouchGesture>& record);
}  // namespace tk
