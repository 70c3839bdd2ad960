#pragma once
// XPostEffectFog (type 12): distance fog, height fog or both as one full-screen quad that
// rebuilds each pixel's world position from "_CameraDepthTexture" (the engine's or the own depth
// buffer's) and the camera's frustum-corner rays. The record is applied to the shared
// "QV/PostProcess/Fog" material again on every rendered frame. A device without depth textures
// gets the engine's built-in fog with the same settings instead.

#include <cstdint>

#include "engine/RenderTexture.h"
#include "render/XPostEffectBase.h"
#include "render/XPostFade.h"

class XPostProcessLayer;

class XPostEffectFog : public XPostEffectBase {
 public:
  XPostEffectFog() : XPostEffectBase(XPostType::Fog, "XPostEffectFog") {}

  // Nothing assigns or reads it.
  engine::Ref<XPostProcessLayer> effectLayer;

  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  void InitPostEffect() override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);
  // Switches the built-in fog; on, it takes the record's mode, colour, range and density.
  void ApplyMotorFogSettings(bool bFog = true);

 private:
  int32_t mMainTexId = -1, mFogColorId = -1, mFogParamsId = -1, mFogStartId = -1, mFogEndId = -1,
          mFogDensityId = -1, mHeightParamsId = -1, mCameraPosId = -1, mFrustumCornersId = -1;
  // The fog does not fade: the slot is only ever stopped.
  XPostFade mTweener;
};
