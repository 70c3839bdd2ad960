/*
 * Sets up a second camera and draws with it on request. Configure looks for the chain on the
 * parent object, then finds or adds a camera on its own object and gives it its settings.
 * RenderEffectLayerRT depends on that camera and returns false until there is one.
 */
#include "render/XPostProcessLayer.h"

#include "engine/GameObject.h"
#include "foundation/XLog.h"
#include "render/XPostProcess.h"

bool XPostProcessLayer::Configure(bool isOnValidate) {
  if (!postProcess) {
    engine::GameObject* parent = gameObject() ? gameObject()->parentObject() : nullptr;
    postProcess = engine::Ref<XPostProcess>(parent ? parent->GetComponent<XPostProcess>() : nullptr);
    if (!postProcess) {
      set_enabled(false);
      XLog::LogError("lost XPostProcess | XPostProcessLayer");
      return false;
    }
  }
  if (!layerCamera) {
    engine::Camera* cam = GetComponent<engine::Camera>();
    if (!cam && gameObject()) cam = gameObject()->AddComponent<engine::Camera>();
    layerCamera = engine::Ref<engine::Camera>(cam);
  }
  engine::Camera* cam = layerCamera.Get();
  if (!cam) return false;
  cam->set_enabled(false);
  if (!isOnValidate) {
    // The copy has to come before the setters below, which replace the copied mask, clear flags
    // and colour. It is skipped on validation.
    if (engine::Camera* chainCam = postProcess->postCamera()) cam->CopyFrom(*chainCam);
  }
  cam->set_cullingMask(effectLayer);
  cam->set_clearFlags(engine::CameraClearFlags::Depth);
  cam->set_backgroundColor(engine::Color(0, 0, 0, 0));
  cam->set_allowHDR(false);
  cam->set_allowMSAA(false);
  return true;
}

bool XPostProcessLayer::RenderEffectLayerRT(engine::RenderTexture*, engine::RenderTexture* rtDest) {
  engine::Camera* cam = layerCamera.Get();
  if (!isActiveAndEnabled() || !cam) return false;
  // Gets the shared pointer back from the raw one; a null rtDest stays a null target.
  auto target =
      std::static_pointer_cast<engine::RenderTexture>(rtDest ? rtDest->weak_from_this().lock() : nullptr);
  cam->set_targetTexture(nullptr);
  cam->set_targetTexture(target);
  cam->Render();
  // Detached again so that the camera does not hold on to the caller's texture after the draw.
  cam->set_targetTexture(nullptr);
  return true;
}

// postProcess and layerCamera are left empty, so Configure looks up the clone's own chain and
// camera.
std::shared_ptr<engine::Component> XPostProcessLayer::Clone() const {
  auto c = std::make_shared<XPostProcessLayer>();
  c->effectType = effectType;
  c->effectLayer = effectLayer;
  c->set_enabled(enabled());
  return c;
}
