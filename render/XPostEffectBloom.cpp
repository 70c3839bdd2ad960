/*
 * Builds a glow from a prefiltered picture, and darkens a picture by a fading amount, as two
 * effects of the chain. Enabling bloom sets the chain's keywords and builds a private material
 * whose weights depend on the sample count picked from the quality level. A render then takes
 * half-size copies from the pool, combines them and gives them back before it returns. Dark owns
 * no material: it borrows the shared one and feeds it a value that a tween writes into the chain's
 * record.
 */
#include "render/XPostEffectBloom.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Application.h"
#include "engine/Graphics.h"
#include "engine/Mathf.h"
#include "foundation/XLog.h"
#include "render/XPostProcess.h"
#include "render/XPostProcessLayer.h"
#include "render/XPostRTPool.h"
#include "render/XPostUtility.h"
#include "render/XShaderUtility.h"

namespace {

void Switch(engine::Material& m, const char* off, const char* on) {
  m.DisableKeyword(off);
  m.EnableKeyword(on);
}

}  // namespace

// ---- Bloom

bool XPostEffectBloom::OnPostEffectEnable(bool isOnValidate) {
  if (!isOnValidate) effectEnable = true;
  if (!mDownSampleIdsMade) {
    for (int k = 0; k < kMaxSamples; ++k)
      mDownSampleTexIds[k] = engine::Shader::PropertyToID("_DownSampleTex" + std::to_string(k + 1));
    mDownSampleIdsMade = true;
  }
  // The main material lives only while the chain is enabled; enabling it applies the keywords.
  XPostProcess* post = xPostProcess();
  if (post && post->postProcessMat) {
    if (post->bloom())
      Switch(*post->postProcessMat, "BLOOM_DISABLED", "BLOOM_ENABLED");
    else
      Switch(*post->postProcessMat, "BLOOM_ENABLED", "BLOOM_DISABLED");
  }
  // Rebuilds the material on validation too, which is how edited tint, threshold or intensity
  // values reach it.
  InitPostEffect();
  return true;
}

void XPostEffectBloom::OnPostEffectDisable(bool) {
  if (bloomMat) XShaderUtility::DestroyMaterial(bloomMat.get());
  bloomMat.reset();
  effectEnable = false;
}

void XPostEffectBloom::InitPostEffect() {
  // Enabling can come again with no disable between, so the earlier material is destroyed before
  // its pointer is overwritten.
  if (bloomMat) XShaderUtility::DestroyMaterial(bloomMat.get());
  bloomMat = XShaderUtility::CreateMaterial(std::string("QV/PostProcess/Bloom"));
  if (!bloomMat) return;
  engine::Material& m = *bloomMat;
  for (const char* k : {"BLOOM_SAMPLE_3", "BLOOM_SAMPLE_5", "BLUR_RADIUS_10", "BLUR_RADIUS_5",
                        "BLUR_RADIUS_3", "BLUR_RADIUS_2", "BLUR_RADIUS_1"})
    m.DisableKeyword(k);
  XPostProcess* post = xPostProcess();
  XPostBloomParam fallback;
  XPostBloomParam& p = post && post->bloomParam ? *post->bloomParam : fallback;
  // The quality level overwrites the record's sample count, which CalcBloomSampleTexList reads
  // back later, so this has to come before the weights. Low gives three weights and one vector,
  // the others five weights and two vectors.
  switch (post ? post->postQuality : XPostQuality::Normal) {
    case XPostQuality::Low:
      p.bloomSamples = 3;
      p.bloomBlurRadius = 3;
      m.EnableKeyword("BLOOM_SAMPLE_3");
      m.EnableKeyword("BLUR_RADIUS_3");
      break;
    case XPostQuality::Normal:
      p.bloomSamples = 5;
      p.bloomBlurRadius = 3;
      m.EnableKeyword("BLOOM_SAMPLE_5");
      m.EnableKeyword("BLUR_RADIUS_3");
      break;
    default:
      p.bloomSamples = 5;
      p.bloomBlurRadius = 10;
      m.EnableKeyword("BLOOM_SAMPLE_5");
      m.EnableKeyword("BLUR_RADIUS_10");
      break;
  }
  // The exponential makes 0 mean no glow; a setting of 1 gives about 1.72, or about 1.29 on an
  // iPhone player.
  float intensity = std::exp(p.bloomIntensity) - 1.0f;
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) intensity *= 0.75f;
  m.SetColor("_BloomTint", p.bloomTint);
  m.SetFloat("_BloomThreshold", p.bloomThreshold);
  m.SetFloat("_BloomIntensity", intensity);
  const std::vector<float> w = CalcBloomSampleTexList();
  if (w.size() == 3) {
    m.SetVector("_BloomTexFactors1", engine::Vector4(w[0], w[1], w[2], 0));
  } else if (w.size() == 5) {
    m.SetVector("_BloomTexFactors1", engine::Vector4(w[0], w[1], w[2], w[3]));
    m.SetVector("_BloomTexFactors2", engine::Vector4(w[4], 0, 0, 0));
  } else {
    XLog::LogError("Unsupported bloomTexFactors.Length: ", static_cast<int>(w.size()));
  }
}

std::vector<float> XPostEffectBloom::CalcBloomSampleTexList() const {
  XPostProcess* post = xPostProcess();
  if (!post || !post->bloomParam) return {};
  // Weights run in a straight line from 1 to exp(softness) - 1 and are then scaled to add up to 1.
  // With softness 0 and three samples they are 1, 0.5 and 0, the sum is 1.5, and the result is
  // about 0.67, 0.33 and 0.
  const float s = std::exp(post->bloomParam->bloomSoftness);
  const int n = post->bloomParam->bloomSamples;
  if (n <= 0) return {};
  // A count the scripts wrote is bounded before anything is sized by it.
  std::vector<float> w(static_cast<size_t>(std::min(n, 64)));
  float sum = 0;
  for (size_t k = 0; k < w.size(); ++k) {
    // A single sample would divide by n - 1 = 0, so it takes the start of the line.
    const float t = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
    w[k] = engine::Mathf::Lerp(1.0f, s - 1.0f, t);
    sum += w[k];
  }
  if (sum != 0)
    for (float& v : w) v /= sum;
  return w;
}

int32_t XPostEffectBloom::BloomTex_ShaderId() { return XPostEffectBase::PropId(mBloomTexId, "_BloomTex"); }

bool XPostEffectBloom::OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest) {
  XPostProcess* post = xPostProcess();
  if (!bloomMat || !post || !post->bloomParam || !post->bloomVar) return false;
  XPostRTPool& pool = XPostRTPool::Instance();
  engine::Graphics::Blit(rtSrc, rtDest, bloomMat.get(), 0);
  engine::RenderTexture* a = rtDest;
  engine::RenderTexture* b = rtSrc;
  post->bloomVar->Clear(true);
  // Five texture slots: a count written by scripts beyond that has nowhere to go.
  const int samples = std::clamp(post->bloomParam->bloomSamples, 0, kMaxSamples);
  for (int k = 0; k < samples; ++k) {
    auto sample = pool.TakeDownSampleRT(a, 0.5f);
    post->bloomVar->AddSampleRT(sample);
    bloomMat->SetTexture(mDownSampleTexIds[k], sample);
  }
  // Pass 1 reads a, the prefiltered picture in rtDest, and writes into rtSrc, so the source
  // picture is changed after this.
  engine::Graphics::Blit(a, b, bloomMat.get(), 1);
  std::swap(a, b);
  engine::Graphics::Blit(a, b);
  std::swap(a, b);
  // The samples go back to the pool only now, since pass 1 reads them.
  post->bloomVar->Clear(true);
  return true;
}

void XPostBloomVar::Clear(bool bDestroy) {
  if (!bDestroy) return;
  for (const auto& rt : postSampleRTs) XPostRTPool::Instance().ReleaseRT(rt.get());
  postSampleRTs.clear();
}

// ---- Dark

bool XPostEffectDark::OnPostEffectEnable(bool isOnValidate) {
  if (!isOnValidate) effectEnable = true;
  if (!XPostUtility::DarkMat()) return false;
  InitPostEffect();
  // The old fade stops first, or its next step could overwrite the 0 set below.
  mTweener.Stop();
  XPostProcess* post = xPostProcess();
  if (post && post->darkParam && post->darkParam->duration > 0) {
    // The tween holds the record weakly, so a record dropped during the fade is not kept alive and
    // later steps do nothing.
    std::weak_ptr<XPostDarkParam> rec = post->darkParam;
    post->darkParam->curVal = 0;
    mTweener.Start({post->darkParam->curVal, post->darkParam->targetVal, post->darkParam->duration,
                    [rec](float v) {
                      if (auto r = rec.lock()) r->curVal = v;
                    }},
                   false);
  }
  return true;
}

void XPostEffectDark::OnPostEffectDisable(bool) {
  mTweener.Stop();
  effectEnable = false;
}

bool XPostEffectDark::OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest) {
  auto mat = XPostUtility::DarkMat();
  XPostProcess* post = xPostProcess();
  if (!mat || !post || !post->darkParam) return false;
  mat->SetFloat(XPostEffectBase::PropId(mSacId, "_sac"), post->darkParam->curVal);
  engine::Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}
