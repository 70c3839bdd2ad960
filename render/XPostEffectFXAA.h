#pragma once
// XPostEffectFXAA (type 14, by default the chain's last step): fast approximate anti-aliasing
// in pass 0 of the shared "QV/PostProcess/FXAA" material, after a luminance pre-pass (pass 1)
// in the Calculate mode. Its options are keywords and three thresholds of XPostFXAAParam, set on
// the shared material every frame. A device without the shader passes the image through.

#include <cstdint>

#include "engine/RenderTexture.h"
#include "render/XPostEffectBase.h"

class XPostEffectFXAA : public XPostEffectBase {
 public:
  XPostEffectFXAA() : XPostEffectBase(XPostType::FXAA, "XPostEffectFXAA") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool /*isClearRes*/ = false) override { effectEnable = false; }
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  int32_t mContrastId = -1, mRelativeId = -1, mSubpixelId = -1;
};
