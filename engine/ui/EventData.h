#pragma once
// The records the UI event system hands to event handlers: the base record (its event system,
// and whether a handler used it) and the pointer record of one pointer (a touch, or a mouse
// button), which the pointer module keeps from frame to frame.

#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Vector.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class Camera;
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
  Vector2 scrollDelta;
  InputButton button = InputButton::Left;
  int clickCount = 0;
  float clickTime = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  // The object under the pointer (it heard enter), and the objects that heard enter.
  Ref<GameObject> pointerEnter;
  std::vector<Ref<GameObject>> hovered;
  // The object that took the press, and the one under the pointer when it went down.
  Ref<GameObject> pointerPress;
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> lastPress;
  // The object that takes the drag.
  Ref<GameObject> pointerDrag;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  // The cameras of the raycasts (null for screen overlays).
  Camera* enterEventCamera() const;
  Camera* pressEventCamera() const;
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
  bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
};

// A move of the selection (arrow keys, a stick): its vector and the direction it rounds to.
enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

}  // namespace engine
