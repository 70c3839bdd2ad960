/*
 * Turns pointer events on the stick into a direction and passes it to the script callbacks. Start
 * finds the knob and remembers its rest position. Press and drag go through Offset, which moves
 * the knob and yields the stored axis. Update repeats that axis while the stick is held, and
 * release puts everything back.
 */
#include "ui/XUIJoyStick.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransformUtility.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"

void XUIJoyStick::Start() {
  mStarted = true;
  engine::Transform* self = transform();
  for (int i = 0; self && i < self->childCount(); ++i) {
    engine::Transform* child = self->GetChild(i);
    if (child->gameObject()->name() != KnobName) continue;
    // The search ends at the first child of that name, even if it has no rectangle.
    if (engine::RectTransform* knob = engine::RectTransform::Of(child->gameObject())) {
      mKnob = engine::Ref<engine::RectTransform>(knob);
      mOriginPosition = knob->anchoredPosition();
    }
    break;
  }
  Knob();
}

engine::RectTransform* XUIJoyStick::Knob() {
  if (engine::RectTransform* knob = mKnob.Get()) return knob;
  // Before Start the knob has not been looked for yet, so its absence is not logged.
  if (mStarted && !mMissingLogged) {
    mMissingLogged = true;
    XLog::LogError("XUIJoyStick | ", name(), " | has no child \"", KnobName, "\" with a rectangle");
  }
  return nullptr;
}

engine::Vector2 XUIJoyStick::TouchedAxis() const {
  const engine::Vector2 unit = mTouchedAxis.normalized();
  return mTouchedAxis.magnitude() < JoyStickRadius ? unit / JoyStickRadius : unit;
}

template <class D, class... A>
void XUIJoyStick::Tell(const script::Callback<D>& callback, A... args) {
  if (!callback) return;
  // A script that throws a standard exception is logged here, so the pointer handling or frame
  // update that called it carries on.
  try {
    (*callback)(args...);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e.what());
  }
}

// The caller must have checked Knob() first. Placing the knob in world space and reading back its
// anchored position converts the pointer into the knob's own units. With radius 100, an offset of
// (300, 400) has length 500 and becomes (60, 80).
engine::Vector2 XUIJoyStick::Offset(const engine::PointerEventData& eventData) {
  engine::RectTransform* knob = Knob();
  engine::Vector3 world;
  if (engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(knob, eventData.position,
                                                                       eventData.pressEventCamera(), world))
    knob->transform()->set_position(world);
  engine::Vector2 offset = knob->anchoredPosition() - mOriginPosition;
  if (offset.magnitude() >= JoyStickRadius) {
    offset = offset.normalized() * JoyStickRadius;
    // the rim's offset itself, not added to the rest position
    knob->set_anchoredPosition(offset);
  }
  return offset;
}

void XUIJoyStick::OnPointerDown(engine::PointerEventData& eventData) {
  if (!Knob()) return;
  mIsTouched = true;
  mTouchedAxis = Offset(eventData);
  Tell(OnJoyStickTouchBegin, TouchedAxis());
}

void XUIJoyStick::OnDrag(engine::PointerEventData& eventData) {
  if (!Knob()) return;
  mTouchedAxis = Offset(eventData);
  Tell(OnJoyStickTouchMove, TouchedAxis());
}

void XUIJoyStick::OnPointerUp(engine::PointerEventData&) {
  engine::RectTransform* knob = Knob();
  if (!knob) return;
  // The state is reset before the callback, so a script that asks isTouched() there already gets
  // false.
  mIsTouched = false;
  knob->set_anchoredPosition(mOriginPosition);
  mTouchedAxis = engine::Vector2::zero();
  Tell(OnJoyStickTouchEnd);
}

void XUIJoyStick::Update() {
  engine::RectTransform* knob = Knob();
  if (!knob) return;
  if (mIsTouched) Tell(OnJoyStickTouchMove, TouchedAxis());
  // a callback may have destroyed the knob
  if (!(knob = mKnob.Get())) return;
  const engine::Vector2 at = knob->anchoredPosition();
  // With a frame of 0.02 s and speed 5, a rim axis of (1, 0) shifts the knob by 0.1.
  if (at.magnitude() > mOriginPosition.magnitude())
    knob->set_anchoredPosition(at - TouchedAxis() * (engine::Time::deltaTime() * JoyStickResetSpeed));
}
