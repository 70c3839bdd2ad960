#pragma once
// XPostEffectCameraShot (type 5): the chain fires its show routine once per arming, at the end of
// the frame after the arming (XPostProcess.cameraShot). The capture itself (shot cameras,
// previews, saved files) is not here yet: the effect keeps the base behaviour and counts the
// shots it was asked to show.

#include "engine/RenderTexture.h"
#include "render/XPostEffectBase.h"

class XPostEffectCameraShot : public XPostEffectBase {
 public:
  XPostEffectCameraShot() : XPostEffectBase(XPostType::CameraShot, "XPostCameraShot") {}

  // The show routine, with the rendered image (none when the chain fires it).
  void ShowCameraShot(engine::RenderTexture* rendered) {
    (void)rendered;
    ++mShotsShown;
  }
  int shotsShown() const { return mShotsShown; }

 private:
  int mShotsShown = 0;
};
