#pragma once
// XPostEffectFogOfWar (type 13): darkens what the player has not revealed. The scripts write
// one texel per fog cell into the record's data texture, which covers fogSizeX x fogSizeZ of the
// ground plane around fogCenterPos; each rendered frame the effect optionally down-samples and
// blurs it (four taps, then Gaussian rounds), optionally draws it into the mini map's square
// texture, and composites the scene image through "QV/PostProcess/FogOfWar" pass 0 with the
// mask, the fog colour, the world-to-mask matrix and the camera's frustum corners. Textures are
// kept across frames and made again only when a size changes. Main thread only.

#include <cstdint>

#include "engine/Matrix4x4.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"
#include "render/XPostEffectBase.h"

class XPostFogOfWarParam;

class XPostEffectFogOfWar : public XPostEffectBase {
 public:
  XPostEffectFogOfWar() : XPostEffectBase(XPostType::FogOfWar, "XPostEffectFogOfWar") {}

  void OnPostEffectDestroy() override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  // False without the fog material or depth render textures.
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  // Applies the colour, finds or adds the mini map's raw image, asks the camera for depth, and
  // asks for itself again at the next frame (paramChanged).
  void InitPostEffect() override;

  // Always true; the image is in rtDest. Without the material, with a fog size of 0 or with a
  // texture size outside 1..Texture::kMaxDimension nothing is made and rtSrc is copied.
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

  // World (x, y, z) to mask coordinates: u = (x - centre x) / fogSizeX + 0.5 and
  // v = y + (z - centre z) / fogSizeZ + 0.5 (element (1, 1) stays 1, so y is added to v).
  static engine::Matrix4x4 WorldToProjector(const XPostFogOfWarParam& p);

 private:
  void RenderFogMiniOfWar(engine::Texture* texSrc);

  int32_t mMainTexId = -1;
  int32_t mFogColorId = -1;
  int32_t mFogDataTexId = -1;
  int32_t mWorldToProjectorId = -1;
  int32_t mFrustumCornersId = -1;
};
