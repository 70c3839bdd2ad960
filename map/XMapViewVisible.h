#pragma once
// XMapViewVisible: each frame asks the world map whether its object (or the line it stands for)
// is in the seen area, parks an unseen object 5000 units up with the parts of its behaviour
// mask switched off, brings it back when seen, and tells the scripts through onMapViewVisible
// whenever it applies an answer. An object parked or unparked by someone else disagrees with
// the last answer and is corrected on the next frame, with a fresh call. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/script/ScriptState.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XWorldMap;

class XMapViewVisible : public engine::MonoBehaviour {
 public:
  script::LuaFunctionPtr onMapViewVisible;
  engine::Ref<XWorldMap> mapWorld;
  uint32_t behavMask = 0;
  std::string debugTag;
  bool isLine = false;
  engine::Vector3 lineBegin;
  engine::Vector3 lineEnd;
  bool isVisible = false;

  // Stops the per-frame tests and hides the object in world space.
  void DisableMapViewVisible();
  // Shows or hides the object in world space with behavMask; false only without an object.
  // The remembered answer stays.
  bool SetMapViewVisible(bool bVisible);
  void SetWorldPosition(float x, float y, float z);

  bool isInit() const { return mIsInit; }

 protected:
  void Update() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  bool mIsInit = false;
};
