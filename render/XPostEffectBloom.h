#pragma once
// The bloom (type 3) and dark (type 2) effects of the post-processing chain. Both can take
// their input from an effect layer (XPostProcessLayer) that the chain assigns when it is enabled.
//
// Bloom: pass 0 of "QV/PostProcess/Bloom" prefilters the image into rtDest, up to five
// half-size copies of it become "_DownSampleTex1".."5", pass 1 combines them back over rtSrc,
// and a plain copy leaves that output in both textures; the chain then composites it through
// its main material. Dark: one pass of the shared dark material with "_sac" = curVal, which
// can fade in from 0 when the effect is switched on.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Material.h"
#include "engine/RenderTexture.h"
#include "render/XPostEffectBase.h"
#include "render/XPostFade.h"

class XPostProcessLayer;

class XPostEffectBloom : public XPostEffectBase {
 public:
  static constexpr int kMaxSamples = 5;
  XPostEffectBloom() : XPostEffectBase(XPostType::Bloom, "XPostEffectBloom") {}

  std::shared_ptr<engine::Material> bloomMat;
  engine::Ref<XPostProcessLayer> effectLayer;

  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  void InitPostEffect() override;
  bool IsEffectReady() override { return effectEnable && bloomMat; }
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);
  int32_t BloomTex_ShaderId();

 private:
  std::vector<float> CalcBloomSampleTexList() const;

  int32_t mBloomTexId = -1;
  bool mDownSampleIdsMade = false;
  std::array<int32_t, kMaxSamples> mDownSampleTexIds{};
};

class XPostEffectDark : public XPostEffectBase {
 public:
  XPostEffectDark() : XPostEffectBase(XPostType::Dark, "XPostEffectDark") {}

  engine::Ref<XPostProcessLayer> effectLayer;

  void OnPostEffectDisable(bool isClearRes = false) override;
  bool OnPostEffectEnable(bool isOnValidate = false) override;
  bool OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest);

 private:
  int32_t mSacId = -1;
  XPostFade mTweener;
};
