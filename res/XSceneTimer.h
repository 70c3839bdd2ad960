#pragma once
// XSceneTimer: a one-shot countdown for scene objects. Its count also takes the seconds the
// application spent paused (reported by the launcher on resume), so a timer set before a pause
// fires at the first step after it when the time has passed meanwhile. It fires only while its
// object is active. Main thread only.

#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"

class XSceneTimer : public engine::MonoBehaviour {
 public:
  struct OnTimerSecondTag;
  using OnTimerSecond = script::Delegate<void(), OnTimerSecondTag>;

  float passTime = 0;
  float leftTime = 0;
  bool isWork = false;
  script::Callback<OnTimerSecond> onTimerSecond;

  void SetTimer(float left, script::Callback<OnTimerSecond> callback);
  void StopTimer() { isWork = false; }
  // The seconds spent paused since the last step; reading resets them.
  float FixTime();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  void OnGameFocus(float seconds) { fixTime = seconds; }
  float fixTime = 0;
  engine::Ref<engine::MonoBehaviour> mFocusLauncher;
};

// XSceneBehaviour: an empty component type that scene objects may carry.
class XSceneBehaviour : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<XSceneBehaviour>();
    c->set_enabled(enabled());
    return c;
  }
};
