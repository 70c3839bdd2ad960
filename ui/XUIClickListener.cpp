/*
 * Turns pointer events on an object into script callbacks and adds a long press. OnPointerDown
 * starts the clock, Update compares it with the threshold, and OnPointerUp ends the press.
 * Callbacks go through Tell, which logs a standard exception from a script instead of passing it
 * on.
 */
#include "ui/XUIClickListener.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/XUIDrag.h"

XUIClickListener* XUIClickListener::Get(engine::GameObject* go) {
  if (!go) return nullptr;
  // An existing listener is reused, so repeated calls do not stack listeners or lose callbacks.
  if (auto* listener = go->GetComponent<XUIClickListener>()) return listener;
  return go->AddComponent<XUIClickListener>();
}

bool XUIClickListener::CheckValid() {
  // Looked up at each check, so a drag component added later counts too.
  auto* drag = GetComponent<XUIDrag>();
  return !(drag && drag->isDraging);
}

void XUIClickListener::Tell(const script::Callback<VoidDelegate>& callback,
                            const engine::PointerEventData* eventData) {
  // The script gets its own copy of the event data, which it may keep after the event is over; a
  // long press passes null.
  if (!callback) return;
  try {
    (*callback)(gameObject(), eventData ? std::make_shared<engine::PointerEventData>(*eventData) : nullptr);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e.what());
  }
}

void XUIClickListener::OnPointerClick(engine::PointerEventData& eventData) {
  if (!CheckValid() || eventData.dragging) return;
  Tell(onClick, &eventData);
}

void XUIClickListener::OnPointerDown(engine::PointerEventData& eventData) {
  if (!CheckValid()) return;
  pointerDownTime = engine::Time::time();
  isPointerDown = true;
  Tell(onPointerDown, &eventData);
}

void XUIClickListener::OnPointerUp(engine::PointerEventData& eventData) {
  // Done without CheckValid: if a drag blocked it, the long press would fire after the release.
  isPointerDown = false;
  Tell(onPointerUp, &eventData);
}

void XUIClickListener::OnPointerEnter(engine::PointerEventData& eventData) {
  if (CheckValid()) Tell(onPointerEnter, &eventData);
}

void XUIClickListener::OnPointerExit(engine::PointerEventData& eventData) {
  if (CheckValid()) Tell(onPointerExit, &eventData);
}

void XUIClickListener::Update() {
  if (!isPointerDown || longPressThreshold <= 0) return;
  const float now = engine::Time::time();
  // With a threshold of 0.5 and a press at 10.0, 10.5 does not fire yet but 10.52 does. With
  // repeat the clock restarts at 10.52; without it the press counts as over, so it fires once.
  if (now - pointerDownTime <= longPressThreshold) return;
  Tell(onLongClick, nullptr);
  if (longPressRepeat)
    pointerDownTime = now;
  else
    isPointerDown = false;
}

std::shared_ptr<engine::Component> XUIClickListener::Clone() const {
  // The press state is not copied, so a copy made during a press does not fire a long press.
  auto c = std::make_shared<XUIClickListener>();
  c->onClick = onClick;
  c->onLongClick = onLongClick;
  c->onPointerUp = onPointerUp;
  c->onPointerDown = onPointerDown;
  c->onPointerEnter = onPointerEnter;
  c->onPointerExit = onPointerExit;
  c->longPressRepeat = longPressRepeat;
  c->longPressThreshold = longPressThreshold;
  return c;
}
