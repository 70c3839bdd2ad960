/*
 * Chooses the touch backend afresh at each call, and tests UI hits by raycasting through the
 * current event system.
 */
#include "ui/touch/XTouch.h"

#include "engine/ui/EventSystem.h"
#include "net/XWxMini.h"

int XTouch::touchCount() {
  return XWxMini::IsWxMiniValid() ? XWxMiniTouch::touchCount() : engine::Input::touchCount();
}

engine::Touch XTouch::GetTouch(int index) {
  return XWxMini::IsWxMiniValid() ? XWxMiniTouch::GetTouch(index) : engine::Input::GetTouch(index);
}

bool XTouch::IsTouchOverUI() {
  const int count = touchCount();
  for (int i = 0; i < count; ++i) {
    engine::Touch t = GetTouch(i);
    // A finger past its Began frame does not count, even if it is dragged onto the UI.
    if (t.phase == engine::TouchPhase::Began && IsTouchOverUI(t.position)) return true;
  }
  return false;
}

bool XTouch::IsTouchOverUI(engine::Vector2 pos) {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return false;
  engine::PointerEventData data(es);
  data.position = pos;
  // Reached only with an event system; without one the earlier hits stay in the list.
  uiRaycastResult.clear();
  es->RaycastAll(data, uiRaycastResult);
  return !uiRaycastResult.empty();
}
