/*
 * Sets up the overlay camera on demand: the setters store the wanted values, and UpdateCamera
 * pushes them to both cameras.
 */
#include "map/XMapSubCamera.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/LayerMask.h"

engine::Camera* XMapSubCamera::SubCamera() {
  // Looked up again whenever the held reference is empty, so a camera lost later is found or added
  // anew.
  if (!mSubCamera) {
    mSubCamera = GetComponent<engine::Camera>();
    if (!mSubCamera) mSubCamera = gameObject()->AddComponent<engine::Camera>();
  }
  return mSubCamera.Get();
}

void XMapSubCamera::UpdateCameraSetting(engine::Camera* inMainCamera, std::string inLayer, int inDepth,
                                        bool inAllowMass) {
  mainCamera = inMainCamera;
  layer = std::move(inLayer);
  depth = inDepth;
  allowMass = inAllowMass;
  UpdateCamera();
}

void XMapSubCamera::UpdateCamera() {
  engine::Camera* main = mainCamera.Get();
  if (!main) return;
  engine::Camera* sub = SubCamera();
  if (!sub) return;
  main->set_clearFlags(engine::CameraClearFlags::Depth);
  sub->set_clearFlags(engine::CameraClearFlags::Depth);
  // Must come before the mask, anti-aliasing and depth calls, since the copy would overwrite them
  // with the main camera's values.
  sub->CopyFrom(*main);
  // A shift by a negative count is undefined: the index's low five bits are the layer.
  const unsigned index = static_cast<unsigned>(engine::LayerMask::NameToLayer(layer)) & 31u;
  // Layer index 5, for example, gives the mask 32.
  sub->set_cullingMask(static_cast<int>(1u << index));
  sub->set_allowMSAA(allowMass);
  sub->set_depth(static_cast<float>(depth));
}

void XMapSubCamera::UpdateCameraVisible(bool visible) {
  if (engine::Camera* sub = SubCamera()) sub->set_enabled(visible);
}
