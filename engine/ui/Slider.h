#pragma once
// The toolkit's slider: a value between a minimum and a maximum (whole numbers when asked)
// shown by a fill rectangle and a handle rectangle placed along the x axis of their parents.
// Setting the value clamps it and announces a change on onValueChanged.

#include <memory>

#include "engine/Event.h"
#include "engine/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable {
 public:
  using SliderEvent = Event<float>;

  float minValue() const { return mMinValue; }
  void set_minValue(float v) { mMinValue = v, Set(mValue, true); }
  float maxValue() const { return mMaxValue; }
  void set_maxValue(float v) { mMaxValue = v, Set(mValue, true); }
  bool wholeNumbers() const { return mWholeNumbers; }
  void set_wholeNumbers(bool on) { mWholeNumbers = on, Set(mValue, true); }
  float value() const { return mValue; }
  void set_value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // The value's place between the minimum and the maximum, 0..1.
  float normalizedValue() const;
  RectTransform* fillRect() const { return mFillRect.Get(); }
  void set_fillRect(RectTransform* r) { mFillRect = Ref<RectTransform>(r), UpdateVisuals(); }
  RectTransform* handleRect() const { return mHandleRect.Get(); }
  void set_handleRect(RectTransform* r) { mHandleRect = Ref<RectTransform>(r), UpdateVisuals(); }
  SliderEvent& onValueChanged() { return mOnValueChanged; }

  std::shared_ptr<Component> Clone() const override;
  void RemapReferences(const ObjectRemap& map) override;

 protected:
  void CopySliderState(Slider& to) const;

 private:
  void Set(float input, bool sendCallback);
  void UpdateVisuals();

  float mMinValue = 0;
  float mMaxValue = 1;
  bool mWholeNumbers = false;
  float mValue = 0;
  Ref<RectTransform> mFillRect;
  Ref<RectTransform> mHandleRect;
  SliderEvent mOnValueChanged;
};

}  // namespace engine
