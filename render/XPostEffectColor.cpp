/*
 * Draws the chain's colour, blur, vignette and grain effects, one full-screen pass each. Enabling
 * sets the switch and, when the settings carry a duration, starts a tween on the chain's record;
 * rendering reads that record afresh, sends it to a shared material and blits, so tween and render
 * meet only in the record. Effects differ when they cannot draw: some still copy the picture to
 * rtDest, others leave rtDest alone, and both kinds return false. Depth of field is the exception,
 * with keywords on the main material and a plain copy.
 */
#include "render/XPostEffectColor.h"

#include "engine/Graphics.h"
#include "foundation/XMath.h"
#include "render/XPostProcess.h"
#include "render/XPostUtility.h"
#include "render/XShaderUtility.h"

namespace {

using engine::Graphics;
using engine::RenderTexture;

int32_t Id(int32_t& slot, const char* name) { return XPostEffectBase::PropId(slot, name); }

// Writes the fade's steps into the record while it exists (scripts may replace it).
template <class R>
XPostFade::Setter Writer(const std::shared_ptr<R>& rec, float R::*field) {
  // A strong pointer would keep a replaced record alive for as long as the tween holds this
  // function; with a weak one the later steps do nothing.
  std::weak_ptr<R> weak = rec;
  return [weak, field](float v) {
    if (auto r = weak.lock()) (*r).*field = v;
  };
}

// The common enabling: the switch, the material check, then the fade of `faded` from 0.
template <class R>
bool EnableWithFade(XPostEffectBase& effect, bool isOnValidate, bool hasMaterial,
                    const std::shared_ptr<R>& rec, float R::*faded, XPostFade& fade, bool inSequence) {
  if (!isOnValidate) effect.effectEnable = true;
  if (!hasMaterial) return false;
  effect.InitPostEffect();
  // Stopped before the field is reset, or the old tween's next step could overwrite the 0.
  fade.Stop();
  // A duration of 0 or less means no fade: the field keeps the value already in the record. A
  // duration of 2 with a target of 0.8 starts at 0 and reaches 0.8 after 2.
  if (rec && rec->duration > 0) {
    (*rec).*faded = 0;
    fade.Start({0.0f, rec->targetVal, rec->duration, Writer(rec, faded)}, inSequence);
  }
  return true;
}

// A step of the swap-whatever kind that cannot draw still leaves the image in rtDest.
bool PassThrough(RenderTexture* rtSrc, RenderTexture* rtDest) {
  Graphics::Blit(rtSrc, rtDest);
  return false;
}

}  // namespace

// ---- Gray

bool XPostEffectGray::OnPostEffectEnable(bool isOnValidate) {
  XPostProcess* post = xPostProcess();
  return EnableWithFade(*this, isOnValidate, XPostUtility::GrayMat() != nullptr,
                        post ? post->grayParam : nullptr, &XPostGrayParam::curVal, mGrayTweener, false);
}

void XPostEffectGray::OnPostEffectDisable(bool) {
  mGrayTweener.Stop();
  effectEnable = false;
}

bool XPostEffectGray::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  auto mat = XPostUtility::GrayMat();
  XPostProcess* post = xPostProcess();
  // A missing record or material costs the effect but not the picture, which PassThrough copies
  // on.
  if (!mat || !post || !post->grayParam) return PassThrough(rtSrc, rtDest);
  mat->SetFloat(Id(mSaturationId, "_Saturation"), post->grayParam->curVal);
  Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}

// ---- Saturation

bool XPostEffectSaturation::OnPostEffectEnable(bool isOnValidate) {
  XPostProcess* post = xPostProcess();
  // Same enabling as gray, but the tween moves the saturation record's curVal, which ends up in
  // "_Sat".
  return EnableWithFade(*this, isOnValidate, XPostUtility::SaturationMat() != nullptr,
                        post ? post->saturationParam : nullptr, &XPostSaturationParam::curVal, mGrayTweener,
                        false);
}

void XPostEffectSaturation::OnPostEffectDisable(bool) {
  mGrayTweener.Stop();
  effectEnable = false;
}

bool XPostEffectSaturation::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  auto mat = XPostUtility::SaturationMat();
  XPostProcess* post = xPostProcess();
  if (!mat || !post || !post->saturationParam) return PassThrough(rtSrc, rtDest);
  mat->SetFloat(Id(mSatId, "_Sat"), post->saturationParam->curVal);
  Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}

// ---- Chromatic dispersion

bool XPostEffectChromaticDispersion::OnPostEffectEnable(bool isOnValidate) {
  XPostProcess* post = xPostProcess();
  // The faded field is blur itself, so a fade overwrites what scripts put there, while blurX and
  // blurY stay as set.
  return EnableWithFade(*this, isOnValidate, XPostUtility::ChromaticDispersionMat() != nullptr,
                        post ? post->chromaticDispersionParam : nullptr, &XPostChromaticDispersionParam::blur,
                        mTweener, false);
}

void XPostEffectChromaticDispersion::OnPostEffectDisable(bool) {
  mTweener.Stop();
  effectEnable = false;
}

bool XPostEffectChromaticDispersion::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  auto mat = XPostUtility::ChromaticDispersionMat();
  XPostProcess* post = xPostProcess();
  // Nothing has been written to rtDest here, so the caller has to go on with rtSrc.
  if (!mat || !post || !post->chromaticDispersionParam) return false;
  const XPostChromaticDispersionParam& p = *post->chromaticDispersionParam;
  mat->SetFloat(Id(mBlurId, "_Blur"), p.blur);
  mat->SetFloat(Id(mBlurXId, "_BlurX"), p.blurX);
  mat->SetFloat(Id(mBlurYId, "_BlurY"), p.blurY);
  Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}

// ---- Radial blur

bool XPostEffectRadialBlur::OnPostEffectEnable(bool isOnValidate) {
  if (!isOnValidate) effectEnable = true;
  if (!XPostUtility::RadialBlurMat()) return false;
  InitPostEffect();
  mSequence.Stop();
  XPostProcess* post = xPostProcess();
  const auto& rec = post ? post->radialBlurParam : nullptr;
  if (rec && rec->duration > 0) {
    rec->blurCount = 1;
    rec->blur = 1;
    // Each tween gets half the time. With a duration of 0.6 and a target of 8, blurCount goes from
    // 1 to 8 in 0.3 and blur from 1 to 0 in 0.3.
    const float half = rec->duration * 0.5f;
    mSequence.StartTwo({1.0f, rec->targetVal, half, Writer(rec, &XPostRadialBlurParam::blurCount)},
                       {1.0f, 0.0f, half, Writer(rec, &XPostRadialBlurParam::blur)});
  }
  return true;
}

void XPostEffectRadialBlur::OnPostEffectDisable(bool) {
  mSequence.Stop();
  effectEnable = false;
}

bool XPostEffectRadialBlur::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  auto mat = XPostUtility::RadialBlurMat();
  XPostProcess* post = xPostProcess();
  if (!mat || !post || !post->radialBlurParam) return PassThrough(rtSrc, rtDest);
  const XPostRadialBlurParam& p = *post->radialBlurParam;
  mat->SetFloat(Id(mBlurId, "_Blur"), p.blur);
  mat->SetFloat(Id(mBlurCtXId, "_BlurCtX"), p.blurCtX);
  mat->SetFloat(Id(mBlurCtYId, "_BlurCtY"), p.blurCtY);
  Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}

// ---- Radial dark and colour grading (the vignette)

namespace {

// Works for both vignette records because they share field names; ids is the caller's cache, so
// each effect looks its property ids up once.
template <class R>
void SetVignette(engine::Material& mat, XPostEffectRadialDark::Ids& ids, const R& p) {
  mat.SetColor(Id(ids.color, "_VignetteColor"), p.vignetteColor);
  mat.SetFloat(Id(ids.centerX, "_VignetteCenterX"), p.vignetteCenter.x);
  mat.SetFloat(Id(ids.centerY, "_VignetteCenterY"), p.vignetteCenter.y);
  mat.SetFloat(Id(ids.intensity, "_VignetteIntensity"), p.vignetteIntensity);
  mat.SetFloat(Id(ids.smoothness, "_VignetteSmoothness"), p.vignetteSmoothness);
  mat.SetFloat(Id(ids.roundness, "_VignetteRoundness"), p.vignetteRoundness);
}

}  // namespace

bool XPostEffectRadialDark::OnPostEffectEnable(bool isOnValidate) {
  XPostProcess* post = xPostProcess();
  // Fades only the vignette's intensity, as a sequence; colour, centre, smoothness and roundness
  // keep the record's values.
  return EnableWithFade(*this, isOnValidate, XPostUtility::RadialDarkMat() != nullptr,
                        post ? post->radialDarkParam : nullptr, &XPostRadialDarkParam::vignetteIntensity,
                        mSequence, true);
}

void XPostEffectRadialDark::OnPostEffectDisable(bool) {
  mSequence.Stop();
  effectEnable = false;
}

bool XPostEffectRadialDark::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  auto mat = XPostUtility::RadialDarkMat();
  XPostProcess* post = xPostProcess();
  if (!mat || !post || !post->radialDarkParam) return PassThrough(rtSrc, rtDest);
  SetVignette(*mat, mIds, *post->radialDarkParam);
  Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}

bool XPostEffectColorGrading::OnPostEffectEnable(bool isOnValidate) {
  XPostProcess* post = xPostProcess();
  return EnableWithFade(*this, isOnValidate, XPostUtility::ColorGradingMat() != nullptr,
                        post ? post->colorGradingParam : nullptr, &XPostColorGradingParam::vignetteIntensity,
                        mSequence, true);
}

void XPostEffectColorGrading::OnPostEffectDisable(bool) {
  mSequence.Stop();
  effectEnable = false;
}

bool XPostEffectColorGrading::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  auto mat = XPostUtility::ColorGradingMat();
  XPostProcess* post = xPostProcess();
  // Unlike radial dark this copies nothing on failure, so rtDest must not be used after a false.
  if (!mat || !post || !post->colorGradingParam) return false;
  SetVignette(*mat, mIds, *post->colorGradingParam);
  Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}

// ---- Film grain

namespace {
bool HasNoise() {
  return XPostProcess::FilmGrainNoiseTexures && !XPostProcess::FilmGrainNoiseTexures->empty();
}
}  // namespace

bool XPostEffectFilmGrain::OnPostEffectEnable(bool isOnValidate) {
  XPostProcess* post = xPostProcess();
  // The noise list counts as part of the material: without it no fade starts and the answer is
  // false.
  return EnableWithFade(*this, isOnValidate, XPostUtility::FilmGrainMat() != nullptr && HasNoise(),
                        post ? post->filmGrainParam : nullptr, &XPostFilmGrainParam::filmGrainIntensity,
                        mSequence, true);
}

void XPostEffectFilmGrain::OnPostEffectDisable(bool) {
  mSequence.Stop();
  effectEnable = false;
}

bool XPostEffectFilmGrain::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  auto mat = XPostUtility::FilmGrainMat();
  XPostProcess* post = xPostProcess();
  // Tested again on each render, since the list is static and may change after enabling.
  if (!HasNoise() || !mat || !post || !post->filmGrainParam) return false;
  const auto& list = *XPostProcess::FilmGrainNoiseTexures;
  const int32_t count = static_cast<int32_t>(list.size());
  // A texture is picked anew for each render, so the grain can change from frame to frame. The
  // index is valid only while Random(0, count) stays below count.
  mat->SetTexture(Id(mTexId, "_FilmGrainTex"), list[static_cast<size_t>(XRandom::Random(0, count))]);
  // One channel per texture slot: the list never holds more than four.
  static constexpr engine::Vector4 kChannels[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const int32_t channel = XRandom::Random(0, count);
  // The fallback to the first channel keeps the lookup inside the four entries if count is ever
  // above 4.
  mat->SetVector(Id(mChannelId, "_FilmGrainChannel"), kChannels[channel >= 0 && channel < 4 ? channel : 0]);
  mat->SetFloat(Id(mIntensityId, "_FilmGrainIntensity"), post->filmGrainParam->filmGrainIntensity);
  mat->SetFloat(Id(mTilingId, "_FilmGrainTiling"), post->filmGrainParam->filmGrainTiling);
  Graphics::Blit(rtSrc, rtDest, mat.get(), 0);
  return true;
}

// ---- Depth of field

bool XPostEffectDepthOfField::OnPostEffectEnable(bool isOnValidate) {
  if (!isOnValidate) effectEnable = true;
  // The main material exists only while the chain is enabled, which applies the keywords again.
  XPostProcess* post = xPostProcess();
  if (post && post->postProcessMat) {
    engine::Material& m = *post->postProcessMat;
    const bool on = post->depthOfField();
    // The keyword for the other state is switched off too, since keywords stay set on a material
    // until disabled.
    m.DisableKeyword(on ? "DOF_DISABLED" : "DOF_ENABLED");
    m.EnableKeyword(on ? "DOF_ENABLED" : "DOF_DISABLED");
  }
  return true;
}

bool XPostEffectDepthOfField::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  // Only carries the picture on, so that a true result still means rtDest is filled; no blur is
  // added in this step.
  Graphics::Blit(rtSrc, rtDest);
  return true;
}
