/*
 * Measures how far a content rectangle sticks out of a target rectangle and moves it back in.
 * TryInternally parents the content to the target for a moment, so both can be compared in one
 * space, and leaves the result in m_LengthX and m_LengthY. SetContent runs it and then applies
 * those lengths.
 */
#include "ui/XUIInternally.h"

#include "engine/Transform.h"

namespace {

// The shift on one axis that brings [contentMin, contentMax] inside [targetMin, targetMax].
float Shift(float targetMin, float targetMax, float contentMin, float contentMax) {
  // For a target of 0 to 100, content at 80 to 130 gives -30 and content at -20 to 30 gives 20.
  // Content at -10 to 150 sticks out on both sides and gives -50, which lines up the maximum
  // edges.
  if (targetMax < contentMax) return targetMax - contentMax;
  if (targetMin > contentMin) return targetMin - contentMin;
  return 0;
}

}  // namespace

void XUIInternally::TryInternally() {
  engine::RectTransform* content = m_ContentRect.Get();
  engine::RectTransform* target = m_TargetRect.Get();
  if (!content || !target || content == target) return;
  const engine::Rect targetBox = target->rect();
  const engine::Rect contentBox = content->rect();
  engine::Transform* previousParent = content->transform()->parent();
  // The old parent is held by a Ref because changing parents can destroy it; Get then yields null
  // and the content is left without a parent.
  const engine::Ref<engine::Transform> previous(previousParent);
  // Under the target, keeping its world placement, the content's local position is in the
  // target's space.
  content->transform()->SetParent(target->transform(), true);
  content = m_ContentRect.Get();  // a parent notice may destroy anything
  if (!content) return;
  const engine::Vector3 p = content->transform()->localPosition();
  m_LengthX = Shift(targetBox.xMin(), targetBox.xMax(), p.x + contentBox.xMin(), p.x + contentBox.xMax());
  m_LengthY = Shift(targetBox.yMin(), targetBox.yMax(), p.y + contentBox.yMin(), p.y + contentBox.yMax());
  content->transform()->SetParent(previous.Get(), true);
}

void XUIInternally::SetContent() {
  // TryInternally returns without resetting the lengths when a rectangle is missing or both are
  // the same. This check keeps lengths from an earlier measurement from being applied again.
  if (!m_ContentRect.Get() || !m_TargetRect.Get() || m_ContentRect.Get() == m_TargetRect.Get()) return;
  TryInternally();
  engine::RectTransform* content = m_ContentRect.Get();
  if (!content) return;
  engine::Transform* t = content->transform();
  const engine::Vector3 p = t->localPosition();
  t->set_localPosition({p.x + m_LengthX, p.y + m_LengthY, 0});
  t->SetParent(t->parent(), true);
}

std::shared_ptr<engine::Component> XUIInternally::Clone() const {
  auto c = std::make_shared<XUIInternally>();
  c->m_LengthX = m_LengthX;
  c->m_LengthY = m_LengthY;
  c->m_ContentRect = m_ContentRect;
  c->m_TargetRect = m_TargetRect;
  c->set_enabled(enabled());
  return c;
}

void XUIInternally::RemapReferences(const engine::ObjectRemap& map) {
  // Clone copies both references unchanged, so a copy still points at the original's rectangles
  // until they are passed through the map here.
  m_ContentRect = map.Remap(m_ContentRect);
  m_TargetRect = map.Remap(m_TargetRect);
}
