/*
 * Turns a camera test into behaviour switching and a script call. Start fixes the rectangle,
 * Update tests the object's projected position against it, and both Update and SetVisibleMandatory
 * finish in Apply. Apply stores isVisible, which Update compares on later frames, so a forced
 * answer lasts only until a test disagrees with it.
 */
#include "map/XCityViewVisible.h"

#include "core/script/XLuaCallUtil.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "foundation/XUtility.h"

namespace {
bool Runs(const engine::Camera* cam) { return cam && cam->isActiveAndEnabled(); }
}  // namespace

void XCityViewVisible::Start() {
  // The last two values are sizes, not corners: a 1920 x 1080 screen gives 2120 x 1180, reaching x
  // = 2020 and y = 1130.
  mScreenRect = engine::Rect(-100, -50, static_cast<float>(engine::Screen::width() + 200),
                             static_cast<float>(engine::Screen::height() + 100));
}

void XCityViewVisible::SetVisibleMandatory(bool visible) { Apply(visible); }

void XCityViewVisible::Update() {
  {
    // The script may destroy this component inside Apply.
    auto self = shared_from_this();
    engine::Camera* cam = cityCamera.Get();
    engine::Transform* trans = transform();
    if (cam && cityCameraVisible && trans) {
      const engine::Vector3 p = cam->WorldToScreenPoint(trans->position());
      // On the frame after the camera goes off, cityCameraVisible is still true but Runs is false,
      // so the object is hidden once before the tests stop.
      const bool v = Runs(cam) && mScreenRect.Contains(engine::Vector2(p.x, p.y));
      // Until the first Apply, isVisible is only a default, so the first result is applied even
      // when it equals it.
      if (!mIsInit || v != isVisible) Apply(v);
      if (IsDestroyed()) return;
    }
  }
  cityCameraVisible = Runs(cityCamera.Get());
}

void XCityViewVisible::Apply(bool visible) {
  isVisible = visible;
  XUtility::SetTransBehavVisible(transform(), visible, mBehavMask);
  auto self = shared_from_this();
  const script::LuaFunctionPtr call = onMapViewVisible;
  XLuaCallUtil::CallFunction(false, call, visible);
  if (IsDestroyed()) return;
  mIsInit = true;
}

void XCityViewVisible::OnDestroy() {
  if (onMapViewVisible) onMapViewVisible->Release();
  onMapViewVisible.reset();
}

std::shared_ptr<engine::Component> XCityViewVisible::Clone() const {
  auto copy = std::make_shared<XCityViewVisible>();
  copy->cityCamera = cityCamera;
  copy->set_enabled(enabled());
  return copy;
}

void XCityViewVisible::RemapReferences(const engine::ObjectRemap& map) { cityCamera = map.Remap(cityCamera); }
