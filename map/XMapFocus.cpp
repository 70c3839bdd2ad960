#include "map/XMapFocus.h"

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"

namespace {
// Keyed by (component, member) so that it can be removed again. The launcher calls a snapshot of
// its subscribers, so a report may still reach one that an earlier subscriber's callback
// destroyed: the call holds the component weakly and skips a freed or destroyed one.
ZelmoraLauncher::ZelmoraOnFocus FocusCallOf(XMapFocus* focus, void (XMapFocus::*member)(float)) {
  return ZelmoraLauncher::ZelmoraOnFocus::BindWeak(focus, member);
}
}  // namespace

void XMapFocus::OnEnable() {
  auto* launcher = ZelmoraLauncher::Instance();
  if (!launcher) return;
  launcher->AddGameFouces(FocusCallOf(this, &XMapFocus::OnFocus));
  mFocusLauncher = engine::Ref<engine::MonoBehaviour>(
      std::static_pointer_cast<engine::MonoBehaviour>(launcher->shared_from_this()));
}

void XMapFocus::OnDisable() {
  // Only from the launcher subscribed to (one after a restart never had it).
  if (auto* launcher = dynamic_cast<ZelmoraLauncher*>(mFocusLauncher.Get()))
    launcher->DelGameFouces(FocusCallOf(this, &XMapFocus::OnFocus));
  mFocusLauncher = {};
}

void XMapFocus::OnFocus(float seconds) {
  if (!onFocusEvent || !gameObject() || !gameObject()->activeInHierarchy()) return;
  auto call = onFocusEvent;  // the callback may replace the field or destroy this object
  (*call)(seconds);
}

std::shared_ptr<engine::Component> XMapFocus::Clone() const {
  auto c = std::make_shared<XMapFocus>();
  c->onFocusEvent = onFocusEvent;
  c->set_enabled(enabled());
  return c;
}
