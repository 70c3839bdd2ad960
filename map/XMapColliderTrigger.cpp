/*
 * Passes trigger contacts on to callbacks and, with a time-out set, turns the exit into a delayed
 * report. Enter and stay refill one remaining time, and the countdown coroutines use it up and
 * then raise the exit callback. A callback may destroy the component, so IsDestroyed is asked
 * before state is touched again.
 */
#include "map/XMapColliderTrigger.h"

#include <algorithm>

#include "engine/Time.h"

void XMapColliderTrigger::OnTriggerEnter(engine::Collider* other) {
  if (auto call = onColliderEnter) {
    // Keeps the memory valid if the callback destroys this component, so that IsDestroyed can
    // still be asked afterwards.
    auto keep = shared_from_this();
    (*call)(other);
    if (IsDestroyed()) return;
  }
  if (triggerStayTimeout <= 0) return;
  _triggerStayTimeout = triggerStayTimeout;
  // Ended entries must go before the search below, or a collider that left and came back would
  // match its old entry and get no countdown.
  std::erase_if(mCounting, [](const Countdown& c) { return !c.task.IsRunning(); });
  if (!other || !isActiveAndEnabled()) return;
  if (std::any_of(mCounting.begin(), mCounting.end(),
                  [other](const Countdown& c) { return c.other == other; }))
    return;
  engine::Coroutine task =
      StartCoroutine(StayCountdown(std::static_pointer_cast<engine::Collider>(other->shared_from_this())));
  if (task.IsRunning()) mCounting.push_back({other, std::move(task)});
}

int XMapColliderTrigger::countdownCount() const {
  return static_cast<int>(std::count_if(mCounting.begin(), mCounting.end(),
                                        [](const Countdown& c) { return c.task.IsRunning(); }));
}

void XMapColliderTrigger::OnTriggerStay(engine::Collider* other) {
  if (auto call = onColliderStay) {
    auto keep = shared_from_this();
    (*call)(other);
    if (IsDestroyed()) return;
  }
  // This can shorten the wait as well as extend it: with a time-out of 3, the first stay after an
  // enter cuts the remaining time to 1.
  _triggerStayTimeout = 1;
}

void XMapColliderTrigger::OnTriggerExit(engine::Collider* other) {
  if (triggerStayTimeout > 0) return;  // the countdown reports it
  RaiseExit(other);
  if (!IsDestroyed()) _triggerStayTimeout = 0;
}

void XMapColliderTrigger::RaiseExit(engine::Collider* other) {
  if (auto call = onColliderExit) (*call)(other);
}

engine::Task XMapColliderTrigger::StayCountdown(std::shared_ptr<engine::Collider> other) {
  // The task goes with this behaviour (stopped when its object goes inactive or it is destroyed);
  // the other collider is held so that a destroyed one still reaches the callback (as gone).
  while (_triggerStayTimeout > 0) {
    _triggerStayTimeout -= engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  RaiseExit(other.get());
}

// Running countdowns and the remaining time are not copied; the copy starts at 0 with none.
std::shared_ptr<engine::Component> XMapColliderTrigger::Clone() const {
  auto c = std::make_shared<XMapColliderTrigger>();
  c->onColliderEnter = onColliderEnter;
  c->onColliderStay = onColliderStay;
  c->onColliderExit = onColliderExit;
  c->triggerStayTimeout = triggerStayTimeout;
  c->set_enabled(enabled());
  return c;
}
