/*
 * Funnels every change of value, bounds or rounding through Set, which clamps, stores, moves the
 * fill and handle anchors and then announces.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/Mathf.h"

namespace engine {

float Slider::normalizedValue() const {
  // Equal bounds leave no span to divide by, so the place is 0.
  return mMinValue == mMaxValue ? 0.0f : Mathf::InverseLerp(mMinValue, mMaxValue, mValue);
}

void Slider::Set(float input, bool sendCallback) {
  // The bounds may be given in reverse order, so they are sorted before clamping.
  float lo = Mathf::Min(mMinValue, mMaxValue), hi = Mathf::Max(mMinValue, mMaxValue);
  float v = Mathf::Clamp(input, lo, hi);
  if (mWholeNumbers) v = std::round(v);
  if (v == mValue) {
    // The bounds may have moved under an unchanged value: 5 in 0..10 sits at 0.5, but at 0.25 once
    // the maximum is 20.
    UpdateVisuals();
    return;
  }
  mValue = v;
  UpdateVisuals();
  // Last, so listeners find the new value and anchors in place.
  if (sendCallback) mOnValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  if (RectTransform* fill = mFillRect.Get()) {
    fill->set_anchorMin({0, fill->anchorMin().y});
    fill->set_anchorMax({n, fill->anchorMax().y});
  }
  if (RectTransform* handle = mHandleRect.Get()) {
    handle->set_anchorMin({n, handle->anchorMin().y});
    handle->set_anchorMax({n, handle->anchorMax().y});
  }
}

// Listeners are not copied: a clone starts with none.
void Slider::CopySliderState(Slider& to) const {
  CopySelectableState(to);
  to.mMinValue = mMinValue;
  to.mMaxValue = mMaxValue;
  to.mWholeNumbers = mWholeNumbers;
  to.mValue = mValue;
  to.mFillRect = mFillRect;
  to.mHandleRect = mHandleRect;
}

std::shared_ptr<Component> Slider::Clone() const {
  auto c = std::make_shared<Slider>();
  CopySliderState(*c);
  return c;
}

void Slider::RemapReferences(const ObjectRemap& map) {
  mFillRect = map.Remap(mFillRect);
  mHandleRect = map.Remap(mHandleRect);
}

}  // namespace engine
