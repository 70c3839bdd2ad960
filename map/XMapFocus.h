#pragma once
// XMapFocus: hands the seconds the application spent paused (the launcher's report on resume)
// to a callback, while the component is enabled and its object active. The subscription is made
// on enable and dropped on disable and so on destroy. Main thread only.

#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"

class XMapFocus : public engine::MonoBehaviour {
 public:
  struct OnFocusEventTag;
  using OnFocusEvent = script::Delegate<void(float leftTime), OnFocusEventTag>;

  script::Callback<OnFocusEvent> onFocusEvent;

  void SetFocusEvent(script::Callback<OnFocusEvent> onTimerSecond) {
    onFocusEvent = std::move(onTimerSecond);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  void OnFocus(float seconds);
  engine::Ref<engine::MonoBehaviour> mFocusLauncher;  // the launcher subscribed to
};
