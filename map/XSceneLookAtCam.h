#pragma once
// XSceneLookAtCam: turns its object once, when it starts, to face the way its camera faces.

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XSceneLookAtCam : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Camera> camToLook;

 protected:
  void Start() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override { camToLook = map.Remap(camToLook); }
};
