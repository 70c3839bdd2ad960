/*
 * Reverses a mask's usual hit test, refusing points inside the rectangle; Clone also copies the
 * enabled state, so a switched-off hole stays off in the copy.
 */
#include "ui/XUIHoleMask.h"

#include "engine/RectTransformUtility.h"

bool XUIHoleMask::IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) {
  if (!isActiveAndEnabled()) return true;
  return !engine::RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

std::shared_ptr<engine::Component> XUIHoleMask::Clone() const {
  auto c = std::make_shared<XUIHoleMask>();
  c->set_showMaskGraphic(showMaskGraphic());
  c->set_enabled(enabled());
  return c;
}
