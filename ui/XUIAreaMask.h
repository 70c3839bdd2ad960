#pragma once
// XUIAreaMask: binds an area-mask material ("QV/UI/Area_Mask") to the UI image beside it, with
// the area group mask texture and the gray masks of its XAreaMaskMeta. A set-up error is logged
// and switches the component off.

#include <memory>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"
#include "engine/ui/Image.h"
#include "ui/XAreaMaskMeta.h"

class XUIAreaMask : public engine::MonoBehaviour {
 public:
  static inline const char* kShader = "QV/UI/Area_Mask";

  engine::Ref<engine::Image> uiImage;
  std::shared_ptr<engine::Material> areaMaskMat;
  std::shared_ptr<XAreaMaskMeta> areaMaskMeta = std::make_shared<XAreaMaskMeta>();

  // The stored texture, or the engine's black texture (then stored).
  const std::shared_ptr<engine::Texture2D>& areaGroupMask();
  // None stores the black texture; the material gets it as "_AreaMask".
  void set_areaGroupMask(std::shared_ptr<engine::Texture2D> tex);
  // Hands the gray masks to the material as "_GrayMasks" (when there are any).
  void UpdateRenderMaterial();

 protected:
  void OnEnable() override;
  void OnDestroy() override { areaMaskMat.reset(); }

 private:
  void Fail(const std::string& text);

  std::shared_ptr<engine::Texture2D> _areaGroupMask;
};
