/*
 * Sets an item's scale each frame from its distance to the middle of the list. The list and the
 * item's rectangle are looked up once, on the first LateUpdate, so the item must lie two levels
 * below its list by then.
 */
#include "ui/XUISVItemCenterScale.h"

#include <cmath>

#include "engine/Mathf.h"
#include "engine/Transform.h"
#include "ui/XUIScrollRect.h"

void XUISVItemCenterScale::LateUpdate() {
  if (!m_IsInit) {
    m_IsInit = true;
    // item -> item root -> list
    engine::Transform* root = transform() ? transform()->parent() : nullptr;
    engine::Transform* list = root ? root->parent() : nullptr;
    if (list && list->gameObject()) m_XUIScrollRect = engine::Ref<XUIScrollRect>(list->gameObject()->GetComponent<XUIScrollRect>());
    m_Self = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(gameObject()));
  }
  XUIScrollRect* list = m_XUIScrollRect.Get();
  engine::RectTransform* self = m_Self.Get();
  if (!list || !self || !list->centerMode() || list->itemInitReady == -1) return;
  const float d = std::abs(list->GetItemBoundsCenterOffset(self));
  const float prev = mPrevDistance;
  // Stored before the jump test, so a jump from 40 to 300 skips one frame and the next compares
  // 300 with 300.
  mPrevDistance = d;
  if (std::abs(d - prev) > 100) return;
  const float t = engine::Mathf::Clamp01(d / CenterScaleDistance);
  // With CenterScale 1.2 and CenterScaleDistance 100, an item 50 away gets t = 0.5 and scale 1.1.
  transform()->set_localScale(CenterScale + (engine::Vector3::one() - CenterScale) * t);
}

std::shared_ptr<engine::Component> XUISVItemCenterScale::Clone() const {
  auto c = std::make_shared<XUISVItemCenterScale>();
  c->CenterScale = CenterScale;
  c->CenterScaleDistance = CenterScaleDistance;
  c->set_enabled(enabled());
  return c;
}
