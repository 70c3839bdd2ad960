#pragma once
// XCityViewVisible: for objects seen by a city camera. Each frame it asks whether the object's
// screen point falls inside the screen widened by 100 pixels left and right and 50 above and
// below (the rectangle is taken once, at start), switches the parts of its behaviour mask
// accordingly without moving the object, and tells the scripts when the answer changes. The
// camera's own state is sampled after the test, so a camera switched on is first used on the
// next frame and while it is off the last answer stays. Main thread only.

#include <cstdint>
#include <memory>

#include "core/script/ScriptState.h"
#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/MonoBehaviour.h"

class XCityViewVisible : public engine::MonoBehaviour {
 public:
  script::LuaFunctionPtr onMapViewVisible;
  engine::Ref<engine::Camera> cityCamera;
  bool isVisible = false;
  bool cityCameraVisible = false;

  void SetBehavMask(uint32_t mask) { mBehavMask = mask; }
  void SetMapViewFunc(script::LuaFunctionPtr func) { onMapViewVisible = std::move(func); }
  // Applies the answer at once (behaviours switched, script told), whatever the camera sees.
  void SetVisibleMandatory(bool visible);

  uint32_t behavMask() const { return mBehavMask; }
  const engine::Rect& screenRect() const { return mScreenRect; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  void Apply(bool visible);

  engine::Rect mScreenRect;
  bool mIsInit = false;
  uint32_t mBehavMask = 0;
};
