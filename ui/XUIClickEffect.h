#pragma once
// XUIClickEffect: wherever a single finger touches the screen, a short effect from its pool plays
// there for effectWaitTime seconds, and the scripts hear whether the touch landed on the UI. One
// instance is reachable statically. Main thread only.

#include "core/script/ScriptDelegate.h"
#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "res/XSimplePool.h"

class XUIClickEffect : public engine::MonoBehaviour {
 public:
  struct OnClickEventTag;
  using OnClickEvent = script::Delegate<void(bool isClickOnUI), OnClickEventTag>;

  static XUIClickEffect* Instance() { return gInstance.Get(); }

  script::Callback<OnClickEvent> onClickEvent;
  engine::Ref<engine::Camera> uiCamera;
  float effectWaitTime = 0;
  engine::Ref<XSimplePool> effectPool;

  bool effectActive() const { return _effectActive; }
  // Switching off stops the particle systems of every effect that is out.
  void set_effectActive(bool active);
  // An effect from the pool at the UI camera's world point for the screen point.
  void PlayEffect(engine::Vector3 toPosition);
  // An effect under the one finger that is down, whatever its phase.
  static void DoPlayEffect();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Task ReturnToPool(engine::Ref<engine::GameObject> effect);

  bool _effectActive = true;
  static inline engine::Ref<XUIClickEffect> gInstance;
};
