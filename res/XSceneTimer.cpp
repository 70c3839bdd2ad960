#include "res/XSceneTimer.h"

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace {
// Held weakly: the launcher calls a snapshot of its subscribers, so a report may still reach a
// timer that an earlier subscriber destroyed.
ZelmoraLauncher::ZelmoraOnFocus FocusCallOf(XSceneTimer* timer, void (XSceneTimer::*member)(float)) {
  return ZelmoraLauncher::ZelmoraOnFocus::BindWeak(timer, member);
}
}  // namespace

void XSceneTimer::SetTimer(float left, script::Callback<OnTimerSecond> callback) {
  leftTime = left;
  onTimerSecond = std::move(callback);
  passTime = 0;
  isWork = true;
}

float XSceneTimer::FixTime() {
  const float t = fixTime;
  fixTime = 0;
  return t;
}

void XSceneTimer::OnEnable() {
  auto* launcher = ZelmoraLauncher::Instance();
  if (!launcher) return;
  launcher->AddGameFouces(FocusCallOf(this, &XSceneTimer::OnGameFocus));
  mFocusLauncher = engine::Ref<engine::MonoBehaviour>(
      std::static_pointer_cast<engine::MonoBehaviour>(launcher->shared_from_this()));
}

void XSceneTimer::OnDisable() {
  // Only from the launcher subscribed to (a new launcher after a restart never had it).
  if (auto* launcher = dynamic_cast<ZelmoraLauncher*>(mFocusLauncher.Get()))
    launcher->DelGameFouces(FocusCallOf(this, &XSceneTimer::OnGameFocus));
  mFocusLauncher = {};
}

void XSceneTimer::Update() {
  if (!isWork) return;
  passTime += engine::Time::deltaTime() + FixTime();
  if (leftTime > passTime || !onTimerSecond || !gameObject() || !gameObject()->activeInHierarchy()) return;
  isWork = false;
  auto callback = onTimerSecond;  // the callback may replace the field or destroy the timer
  (*callback)();
}

std::shared_ptr<engine::Component> XSceneTimer::Clone() const {
  auto c = std::make_shared<XSceneTimer>();
  c->passTime = passTime;
  c->leftTime = leftTime;
  c->isWork = isWork;
  c->onTimerSecond = onTimerSecond;
  c->set_enabled(enabled());
  return c;
}
