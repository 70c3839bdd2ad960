#pragma once
// XMapColliderTrigger: sits next to a trigger collider and forwards the physics step's trigger
// contacts to callbacks. With a stay time-out the leave is not reported by the contact's exit but
// by a per-frame countdown: enter sets the remaining stay time to the time-out, every stay sets
// it to one second, and the countdown reports the leave once it has run out. All others share the
// remaining time; each other collider has at most one countdown (an enter while it runs does not
// start a second, which would report the leave twice). Main thread only; a callback may destroy
// this object.

#include <memory>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/Collider.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"

class XMapColliderTrigger : public engine::MonoBehaviour {
 public:
  struct OnColliderEnterTag;
  struct OnColliderStayTag;
  struct OnColliderExitTag;
  using OnColliderEnter = script::Delegate<void(engine::Collider*), OnColliderEnterTag>;
  using OnColliderStay = script::Delegate<void(engine::Collider*), OnColliderStayTag>;
  using OnColliderExit = script::Delegate<void(engine::Collider*), OnColliderExitTag>;

  script::Callback<OnColliderEnter> onColliderEnter;
  script::Callback<OnColliderStay> onColliderStay;
  script::Callback<OnColliderExit> onColliderExit;
  float triggerStayTimeout = 0;

  float remainingStayTime() const { return _triggerStayTimeout; }
  // Countdowns running now.
  int countdownCount() const;

 protected:
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Task StayCountdown(std::shared_ptr<engine::Collider> other);
  void RaiseExit(engine::Collider* other);

  float _triggerStayTimeout = 0;
  struct Countdown {
    const engine::Collider* other;
    engine::Coroutine task;
  };
  std::vector<Countdown> mCounting;  // ended ones are swept at the next enter
};
