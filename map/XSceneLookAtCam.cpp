/*
 * Copies the camera's world rotation once at start; later camera moves are not followed, and no
 * camera means no change.
 */
#include "map/XSceneLookAtCam.h"

#include "engine/Transform.h"

void XSceneLookAtCam::Start() {
  engine::Camera* cam = camToLook.Get();
  if (!cam) return;
  transform()->set_rotation(cam->transform()->rotation());
}

std::shared_ptr<engine::Component> XSceneLookAtCam::Clone() const {
  auto copy = std::make_shared<XSceneLookAtCam>();
  copy->camToLook = camToLook;
  return copy;
}
