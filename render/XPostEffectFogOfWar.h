#pragma once
// XPostEffectFogOfWar (type 13): keeps the base behaviour until the fog of war is built; its
// render step cannot draw, so it hands the image on unchanged (the chain swaps whatever a fog
// of war step answers, so the copy keeps the image right).

#include "engine/Graphics.h"
#include "engine/RenderTexture.h"
#include "render/XPostEffectBase.h"

class XPostEffectFogOfWar : public XPostEffectBase {
 public:
  XPostEffectFogOfWar() : XPostEffectBase(XPostType::FogOfWar, "XPostEffectFogOfWar") {}

  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest) {
    engine::Graphics::Blit(rtSrc, rtDest);
    return false;
  }
};
