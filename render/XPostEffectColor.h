#pragma once
// The single-pass colour effects of the post-processing chain: gray (6), saturation (7),
// chromatic dispersion (8), radial blur (9), radial dark (1), colour grading (10), film grain
// (11), and depth of field (4), which only switches keywords of the chain's main material and
// copies the image. Each draws with a shared material of XPostUtility, copies its record's
// values into shader properties (ids cached on first use) and blits once; switching one on
// starts the fade of its record's value when the record has a duration.
//
// Gray, saturation, radial blur and radial dark run in a chain step that swaps whatever they
// answer: without their material they copy the image instead, so either way rtDest holds it.

#include <cstdint>
#include <memory>

#include "engine/RenderTexture.h"
#include "render/XPostEffectBase.h"
#include "render/XPostFade.h"

class XPostEffectGray : public XPostEffectBase {
 public:
  XPostEffectGray() : XPostEffectBase(XPostType::Gray, "XPostEffectGray") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  int32_t mSaturationId = -1;
  XPostFade mGrayTweener;
};

class XPostEffectSaturation : public XPostEffectBase {
 public:
  XPostEffectSaturation() : XPostEffectBase(XPostType::Saturation, "XPostEffectSaturation") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  int32_t mSatId = -1;
  XPostFade mGrayTweener;
};

class XPostEffectChromaticDispersion : public XPostEffectBase {
 public:
  XPostEffectChromaticDispersion()
      : XPostEffectBase(XPostType::ChromaticDispersion, "XPostEffectChromaticDispersion") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  int32_t mBlurId = -1, mBlurXId = -1, mBlurYId = -1;
  XPostFade mTweener;
};

// Fades in two halves: blurCount from 1 to targetVal in the first, blur from 1 to 0 in the second.
class XPostEffectRadialBlur : public XPostEffectBase {
 public:
  XPostEffectRadialBlur() : XPostEffectBase(XPostType::RadialBlur, "XPostEffectRadialBlur") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  int32_t mBlurId = -1, mBlurCtXId = -1, mBlurCtYId = -1;
  XPostFade mSequence;
};

// The vignette on its own material; colour grading (below) is the same on another material.
class XPostEffectRadialDark : public XPostEffectBase {
 public:
  XPostEffectRadialDark() : XPostEffectBase(XPostType::RadialDark, "XPostEffectRadialDark") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

  // The cached ids of the six vignette properties.
  struct Ids {
    int32_t color = -1, centerX = -1, centerY = -1, intensity = -1, smoothness = -1, roundness = -1;
  };

 private:
  Ids mIds;
  XPostFade mSequence;
};

class XPostEffectColorGrading : public XPostEffectBase {
 public:
  XPostEffectColorGrading() : XPostEffectBase(XPostType::ColorGrading, "XPostEffectColorGrading") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  XPostEffectRadialDark::Ids mIds;
  XPostFade mSequence;
};

// Noise from the shared film-grain textures: a random texture and a random channel each frame.
class XPostEffectFilmGrain : public XPostEffectBase {
 public:
  XPostEffectFilmGrain() : XPostEffectBase(XPostType::FilmGrain, "XPostEffectFilmGrain") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  int32_t mTexId = -1, mChannelId = -1, mIntensityId = -1, mTilingId = -1;
  XPostFade mSequence;
};

class XPostEffectDepthOfField : public XPostEffectBase {
 public:
  XPostEffectDepthOfField() : XPostEffectBase(XPostType::DepthOfField, "XPostEffectDepthOfField") {}
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);
};
