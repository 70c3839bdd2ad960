#pragma once
// A second camera on the component's own object that draws one layer over the main map
// camera: both clear only depth, the sub camera copies every setting of the main one and then
// sees the single named layer, with its own anti-aliasing switch and draw order. Main thread
// only, and only when called.

#include <cstdint>
#include <string>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"

class XMapSubCamera : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Camera> mainCamera;
  std::string layer;
  bool allowMass = false;
  int32_t depth = 0;

  // The camera on this object; one is added when there is none.
  engine::Camera* SubCamera();
  void UpdateCameraSetting(engine::Camera* inMainCamera, std::string inLayer, int inDepth, bool inAllowMass);
  // Nothing without a main camera. An unknown layer name (index -1) selects layer 31: the
  // layer index is taken modulo 32.
  void UpdateCamera();
  void UpdateCameraVisible(bool visible);

 private:
  engine::Ref<engine::Camera> mSubCamera;
};
