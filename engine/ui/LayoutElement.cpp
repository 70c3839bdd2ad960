/*
 * Stores sizes set by hand and asks for a new layout when one of them really changes. Each setter
 * goes through Assign, whose result decides whether SetDirty passes the rectangle to
 * LayoutRebuilder, so setting an equal value queues nothing.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/ui/LayoutRebuilder.h"

namespace engine {
namespace {

template <class T>
bool Assign(T& member, T value) {
  if (member == value) return false;
  member = value;
  return true;
}

}  // namespace

// Does not test whether the element is enabled: OnDisable calls it too, and the layout must then
// be redone without these sizes.
void LayoutElement::SetDirty() {
  // The object's group (or its own controllers) lays it out again.
  if (gameObject()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutElement::set_ignoreLayout(bool on) {
  if (Assign(mIgnoreLayout, on)) SetDirty();
}
void LayoutElement::set_minWidth(float v) {
  if (Assign(mMinWidth, v)) SetDirty();
}
void LayoutElement::set_preferredWidth(float v) {
  if (Assign(mPreferredWidth, v)) SetDirty();
}
void LayoutElement::set_flexibleWidth(float v) {
  if (Assign(mFlexibleWidth, v)) SetDirty();
}
void LayoutElement::set_minHeight(float v) {
  if (Assign(mMinHeight, v)) SetDirty();
}
void LayoutElement::set_preferredHeight(float v) {
  if (Assign(mPreferredHeight, v)) SetDirty();
}
void LayoutElement::set_flexibleHeight(float v) {
  if (Assign(mFlexibleHeight, v)) SetDirty();
}
void LayoutElement::set_layoutPriority(int p) {
  if (Assign(mLayoutPriority, p)) SetDirty();
}

// Writes the fields directly, so filling the copy queues no layout. A field added to the class
// must be added here too, or clones start with its default.
std::shared_ptr<Component> LayoutElement::Clone() const {
  auto c = std::make_shared<LayoutElement>();
  c->mIgnoreLayout = mIgnoreLayout;
  c->mMinWidth = mMinWidth;
  c->mMinHeight = mMinHeight;
  c->mPreferredWidth = mPreferredWidth;
  c->mPreferredHeight = mPreferredHeight;
  c->mFlexibleWidth = mFlexibleWidth;
  c->mFlexibleHeight = mFlexibleHeight;
  c->mLayoutPriority = mLayoutPriority;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
