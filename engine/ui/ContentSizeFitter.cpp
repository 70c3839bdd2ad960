/*
 * Turns the sizes reported by LayoutUtility into the size of the object's own rectangle, one axis
 * at a time. Changes only queue a rebuild through LayoutRebuilder; the sizing itself happens in
 * the two SetLayout methods. Both share one tracker, which the horizontal step clears, so it must
 * run before the vertical one.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

void ContentSizeFitter::set_horizontalFit(FitMode f) {
  if (mHorizontalFit == f) return;
  mHorizontalFit = f;
  SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode f) {
  if (mVerticalFit == f) return;
  mVerticalFit = f;
  SetDirty();
}

void ContentSizeFitter::SetDirty() {
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void ContentSizeFitter::OnDisable() {
  mTracker.Clear();
  // Queued directly, because SetDirty does nothing when IsActive is false.
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

float ContentSizeFitter::FittedSize(FitMode fit, int axis) const {
  const RectTransform* rect = rectTransform();
  return fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
  RectTransform* rect = rectTransform();
  if (!rect) return;
  const FitMode fit = axis == 0 ? mHorizontalFit : mVerticalFit;
  if (fit == FitMode::Unconstrained) {
    // The rectangle is still listed, with no driven property, and its size is not touched.
    mTracker.Add(this, rect, DrivenTransformProperties::None);
    return;
  }
  // The tracker merges flags per rectangle, so fitting both axes leaves one entry holding
  // SizeDeltaX and SizeDeltaY.
  mTracker.Add(this, rect, axis == 0 ? DrivenTransformProperties::SizeDeltaX : DrivenTransformProperties::SizeDeltaY);
  rect->SetSizeWithCurrentAnchors(axis, FittedSize(fit, axis));
}

void ContentSizeFitter::SetLayoutHorizontal() {
  // Drops the previous layout's entries, so an axis that is no longer fitted stops counting as
  // driven.
  mTracker.Clear();
  HandleSelfFittingAlongAxis(0);
}

void ContentSizeFitter::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }

void ContentSizeFitter::CopyFitterState(ContentSizeFitter& to) const {
  to.mHorizontalFit = mHorizontalFit;
  to.mVerticalFit = mVerticalFit;
  to.set_enabled(enabled());
}

std::shared_ptr<Component> ContentSizeFitter::Clone() const {
  auto c = std::make_shared<ContentSizeFitter>();
  CopyFitterState(*c);
  return c;
}

}  // namespace engine
