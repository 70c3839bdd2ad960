/*
 * Draws the anti-aliasing step with a material that other code can also reach, so every draw first
 * writes the record's options to it. Enabling and rendering both test the material and its shader,
 * and a failed test in rendering answers false before either texture is touched.
 */
#include "render/XPostEffectFXAA.h"

#include "engine/Graphics.h"
#include "engine/SystemInfo.h"
#include "foundation/XLog.h"
#include "render/XPostProcess.h"
#include "render/XPostUtility.h"
#include "render/XShaderUtility.h"

namespace {

bool Supported(const engine::Material& mat) {
  const engine::Shader* shader = mat.shader();
  return shader ? shader->isSupported() : engine::SystemInfo::IsShaderSupported(mat.shaderName());
}

void Switch(engine::Material& m, const char* keyword, bool on) {
  if (on)
    m.EnableKeyword(keyword);
  else
    m.DisableKeyword(keyword);
}

}  // namespace

bool XPostEffectFXAA::OnPostEffectEnable(bool isOnValidate) {
  // The flag is raised before the checks, so it stays true even when the answer is false. A
  // validate call leaves it as it was.
  if (!isOnValidate) effectEnable = true;
  auto mat = XPostUtility::FXAAMat();
  if (!mat) return false;
  if (!Supported(*mat)) {
    XLog::LogWarning(effectTitle, " not support");
    return false;
  }
  InitPostEffect();
  return true;
}

bool XPostEffectFXAA::OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest) {
  auto mat = XPostUtility::FXAAMat();
  XPostProcess* post = xPostProcess();
  if (!mat || !Supported(*mat) || !post || !post->fxaaParam) return false;
  const XPostFXAAParam& p = *post->fxaaParam;
  engine::Material& m = *mat;
  Switch(m, "XFXAA_LV_HIGH", p.fxaaLvHigh);
  Switch(m, "XFXAA_KEEP_ALPHA", p.fxaaKeepAlpha);
  Switch(m, "XFXAA_GAMMA_BLENDING", p.fxaaGammaBlend);
  // Green luminance switched off, then on again for InGreen: in one step, so that an unchanged
  // mode changes nothing on the shared material.
  Switch(m, "XFXAA_LUMA_GREEN", p.fxaaLuminanceMode == XPostFXAA_LuminanceMode::InGreen);
  const bool calculate = p.fxaaLuminanceMode == XPostFXAA_LuminanceMode::Calculate;
  // The result of pass 1 lands in rtDest and becomes the input of pass 0 below.
  if (calculate) engine::Graphics::Blit(rtSrc, rtDest, &m, 1);
  m.SetFloat(XPostEffectBase::PropId(mContrastId, "_ContrastThreshold"), p.contrastThreshold);
  m.SetFloat(XPostEffectBase::PropId(mRelativeId, "_RelativeThreshold"), p.relativeThreshold);
  m.SetFloat(XPostEffectBase::PropId(mSubpixelId, "_SubpixelBlending"), p.subpixelBlending);
  if (calculate) {
    // A pass cannot read the texture it writes, so pass 0 draws back into rtSrc and a plain copy
    // brings the result to rtDest. The caller's rtSrc no longer holds the original image
    // afterwards.
    engine::Graphics::Blit(rtDest, rtSrc, &m, 0);
    engine::Graphics::Blit(rtSrc, rtDest);
  } else {
    engine::Graphics::Blit(rtSrc, rtDest, &m, 0);
  }
  return true;
}
