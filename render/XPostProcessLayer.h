#pragma once
// XPostProcessLayer: an extra camera on a child of a post-processing chain's camera object that
// renders only some layers, on demand, into the chain's work texture right before the dark or
// bloom effect runs (effectType says which; the chain finds its layers when it is enabled). The
// camera stays switched off and clears only depth, so the layer's objects land over the colour
// the work texture already holds.

#include <memory>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "render/XPostTypes.h"

class XPostProcess;

class XPostProcessLayer : public engine::MonoBehaviour {
 public:
  engine::Ref<XPostProcess> postProcess;
  XPostType effectType = XPostType::None;
  int32_t effectLayer = -1;  // layer mask: every layer
  engine::Ref<engine::Camera> layerCamera;

  // Renders the layer camera once into rtDest; false when the layer does not run or has no
  // camera. rtSrc is not used.
  bool RenderEffectLayerRT(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);
  // Finds the chain and sets the camera up; false (and switched off) without a chain.
  bool Configure(bool isOnValidate);

 protected:
  void OnEnable() override { Configure(false); }
  std::shared_ptr<engine::Component> Clone() const override;
};
