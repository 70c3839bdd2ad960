#pragma once
// The toolkit's toggle: a click flips isOn, and every change of it is announced on
// onValueChanged.

#include <memory>

#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  using ToggleEvent = Event<bool>;

  bool isOn() const { return mIsOn; }
  void set_isOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleEvent& onValueChanged() { return mOnValueChanged; }

  void OnPointerClick(PointerEventData& eventData) override;
  std::shared_ptr<Component> Clone() const override;

 protected:
  void CopyToggleState(Toggle& to) const {
    CopySelectableState(to);
    to.mIsOn = mIsOn;
  }

 private:
  void Set(bool on, bool sendCallback) {
    if (on == mIsOn) return;
    mIsOn = on;
    if (sendCallback) mOnValueChanged.Invoke(on);
  }

  bool mIsOn = true;
  ToggleEvent mOnValueChanged;
};

}  // namespace engine
