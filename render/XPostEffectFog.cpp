/*
 * Turns the fog record into keywords and shader properties, then draws the fog over the scene
 * image as one quad. Enabling picks between this path and the engine's built-in fog, and keeps the
 * two from running together. InitPostEffect clamps the record and derives the mode's factors from
 * it. Rendering calls that first, then adds the values that follow the camera, and draws with the
 * pass that fits the switches.
 */
#include "render/XPostEffectFog.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/RenderSettings.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "render/XPostProcess.h"
#include "render/XPostUtility.h"
#include "render/XShaderUtility.h"

bool XPostEffectFog::OnPostEffectEnable(bool isOnValidate) {
  if (!isOnValidate) effectEnable = true;
  XPostProcess* post = xPostProcess();
  if (!XPostUtility::FogMat() || !post || !post->fogParam) return false;
  if (!post->fogParam->distanceFog && !post->fogParam->heightFog) return false;
  if (!XPostUtility::IsSupportDepthTexture("")) {
    // The built-in fog takes over here, and the false answer comes before InitPostEffect, so the
    // material is left alone.
    ApplyMotorFogSettings(true);
    return false;
  }
  // With both fogs running, the scene would be fogged once while it is drawn and again by the
  // quad.
  engine::RenderSettings::set_fog(false);
  InitPostEffect();
  mTweener.Stop();
  return true;
}

void XPostEffectFog::OnPostEffectDisable(bool) {
  mTweener.Stop();
  // This also ends the built-in fog that enabling may have started in place of the quad.
  engine::RenderSettings::set_fog(false);
  XPostProcess* post = xPostProcess();
  if (post && post->postUseXDepth())
    if (engine::Camera* cam = post->postCamera()) cam->set_depthTextureMode(engine::DepthTextureMode::None);
  effectEnable = false;
}

// With false, only the switch changes; the mode, colour, range and density set earlier stay in the
// render settings.
void XPostEffectFog::ApplyMotorFogSettings(bool bFog) {
  engine::RenderSettings::set_fog(bFog);
  XPostProcess* post = xPostProcess();
  if (!bFog || !post || !post->fogParam) return;
  const XPostFogParam& p = *post->fogParam;
  engine::RenderSettings::set_fogMode(p.fogMode);
  engine::RenderSettings::set_fogColor(p.fogColor);
  engine::RenderSettings::set_fogStartDistance(p.fogStartDistance);
  engine::RenderSettings::set_fogEndDistance(p.fogEndDistance);
  engine::RenderSettings::set_fogDensity(p.fogDensity);
}

void XPostEffectFog::InitPostEffect() {
  XPostProcess* post = xPostProcess();
  auto mat = XPostUtility::FogMat();
  if (!post || !post->fogParam || !mat) return;
  XPostFogParam& p = *post->fogParam;
  engine::Material& m = *mat;
  // The limits are written back into the record, so its readers see them too: an end distance of
  // -5 becomes 0, and a density of 0 becomes 0.001. They must come before the factors below, which
  // are computed from these fields.
  p.fogStartDistance = std::max(p.fogStartDistance, 0.0f);
  p.fogEndDistance = std::max(p.fogEndDistance, 0.0f);
  p.fogDensity = std::max(p.fogDensity, 0.001f);
  p.heightFogY = std::max(p.heightFogY, 0.001f);
  p.heightFogDensity = std::max(p.heightFogDensity, 0.001f);
  if (p.fogUseClipSpace)
    m.EnableKeyword("CLIPSPACE_DISTANCE");
  else
    m.DisableKeyword("CLIPSPACE_DISTANCE");
  if (engine::Camera* cam = post->postCamera()) {
    // The own depth buffer makes the camera's depth texture unnecessary, so all its flags are
    // cleared. Otherwise Depth is added to the flags already there, which keeps requests made by
    // others.
    cam->set_depthTextureMode(post->postUseXDepth()
                                  ? engine::DepthTextureMode::None
                                  : cam->depthTextureMode() | engine::DepthTextureMode::Depth);
  }
  p.fogWithSkybox = false;
  m.DisableKeyword("FOG_SKYBOX");
  const int32_t paramsId = XPostEffectBase::PropId(mFogParamsId, "qv_FogParams");
  bool known = true;
  // Keywords stay on a material until they are switched off, so each case disables the other two
  // modes before enabling its own. Each mode also fills its own components of the vector: linear z
  // and w, exponential y, squared x.
  switch (p.fogMode) {
    case engine::FogMode::Linear: {
      m.DisableKeyword("FOG_EXP");
      m.DisableKeyword("FOG_EXP2");
      m.EnableKeyword("FOG_LINEAR");
      // The lower limit keeps the divisions finite when the end is not beyond the start. With
      // start 10 and end 60, d is 50, z is -0.02 and w is 1.2, so z * distance + w is 1 at
      // distance 10 and 0 at 60.
      const float d = std::max(p.fogEndDistance - p.fogStartDistance, 0.000001f);
      m.SetVector(paramsId, engine::Vector4(0, 0, -1.0f / d, p.fogEndDistance / d));
      break;
    }
    case engine::FogMode::Exponential:
      m.DisableKeyword("FOG_EXP2");
      m.DisableKeyword("FOG_LINEAR");
      m.EnableKeyword("FOG_EXP");
      m.SetVector(paramsId, engine::Vector4(0, p.fogDensity * 1.442695f, 0, 0));
      break;
    case engine::FogMode::ExponentialSquared:
      m.DisableKeyword("FOG_EXP");
      m.DisableKeyword("FOG_LINEAR");
      m.EnableKeyword("FOG_EXP2");
      m.SetVector(paramsId, engine::Vector4(p.fogDensity * 1.2011224f, 0, 0, 0));
      break;
    default:
      // An unlisted mode leaves the mode keywords, colour and distances of the last known mode on
      // the material.
      known = false;
      break;
  }
  if (known) {
    m.SetColor(XPostEffectBase::PropId(mFogColorId, "qv_FogColor"), p.fogColor);
    m.SetFloat(XPostEffectBase::PropId(mFogStartId, "qv_FogStartDistance"), p.fogStartDistance);
    m.SetFloat(XPostEffectBase::PropId(mFogEndId, "qv_FogEndDistance"), p.fogEndDistance);
    m.SetFloat(XPostEffectBase::PropId(mFogDensityId, "qv_FogDensity"), p.fogDensity);
  }
  // Raising the flag again makes the next render call come back here, so a record edited by a
  // script takes effect without the script setting anything.
  p.paramChanged = true;
}

bool XPostEffectFog::OnRenderPostEffect(engine::RenderTexture* rtSrc, engine::RenderTexture* rtDest) {
  XPostProcess* post = xPostProcess();
  auto mat = XPostUtility::FogMat();
  if (!post || !post->fogParam || !mat) return false;
  XPostFogParam& p = *post->fogParam;
  if (!p.distanceFog && !p.heightFog) return false;
  // Without depth textures the built-in fog carries the settings and this one is not drawn.
  if (!engine::SystemInfo::SupportsRenderTextureFormat(engine::RenderTextureFormat::Depth)) return false;
  if (p.paramChanged) {
    // The flag must be cleared before the call, because InitPostEffect raises it again for the
    // next frame.
    p.paramChanged = false;
    InitPostEffect();
  }
  engine::Camera* cam = post->postCamera();
  engine::Material& m = *mat;
  m.SetMatrix(XPostEffectBase::PropId(mFrustumCornersId, "_FrustumCorners"),
              XPostUtility::CreateFrustumMatrix(cam));
  const engine::Vector3 pos =
      cam && cam->transform() ? cam->transform()->position() : engine::Vector3(0, 0, 0);
  m.SetVector(XPostEffectBase::PropId(mCameraPosId, "_CameraPos"), engine::Vector4(pos.x, pos.y, pos.z, 0));
  // The sign tells on which side of the fog height the camera is. With heightFogY 10, a camera at
  // y 4 gives -6 and a flag of 1, and one at y 25 gives 15 and 0. A camera exactly at the height
  // counts as below.
  const float below = pos.y - p.heightFogY;
  m.SetVector(XPostEffectBase::PropId(mHeightParamsId, "_HeightParams"),
              engine::Vector4(p.heightFogY, below, below <= 0 ? 1.0f : 0.0f, p.heightFogDensity * 0.5f));
  // The active target is global state, so it is put back after the draw; later drawing would
  // otherwise land in rtDest.
  engine::RenderTexture* previous = engine::RenderTexture::active();
  engine::RenderTexture::set_active(rtDest);
  auto src = std::static_pointer_cast<engine::Texture>(rtSrc ? rtSrc->weak_from_this().lock() : nullptr);
  m.SetTexture(XPostEffectBase::PropId(mMainTexId, "_MainTex"), src);
  // Pass 0 draws both fogs, 1 distance only and 2 height only. Neither being on was ruled out
  // above, so the last choice really means height.
  const int pass = p.distanceFog && p.heightFog ? 0 : p.distanceFog ? 1 : 2;
  XPostUtility::BlitMatrixOrthoWithFrustumCorner(&m, pass);
  engine::RenderTexture::set_active(previous);
  return true;
}
