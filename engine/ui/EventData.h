#pragma once
// The records the UI event system hands to event handlers: the base record (its event system,
// and whether a handler used it) and the pointer record.

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace engine {

class EventSystem;

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* eventSystem);
  virtual ~BaseEventData() = default;

  // The event system the record belongs to; null when it is gone.
  EventSystem* eventSystem() const;
  bool used() const { return mUsed; }
  void Use() { mUsed = true; }
  void Reset() { mUsed = false; }

 private:
  Ref<EventSystem> mEventSystem;
  bool mUsed = false;
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  using BaseEventData::BaseEventData;

  int pointerId = -1;  // the mouse's left button; touches count from 0
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  InputButton button = InputButton::Left;
  int clickCount = 0;
  float clickTime = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  // The object that took the press, and the one under the pointer when it went down.
  Ref<GameObject> pointerPress;
  Ref<GameObject> rawPointerPress;
};

}  // namespace engine
