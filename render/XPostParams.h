#pragma once
// The parameter and variable records of the post effects, with their defaults. Scripts create
// and fill them; the chain creates one of each with its defaults.

#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/RenderSettings.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/Vector.h"
#include "render/XPostCameraShotVar.h"
#include "render/XPostFogOfWarVar.h"
#include "render/XPostTex2DPool.h"
#include "render/XPostTypes.h"

class XPostBloomParam : public XPostParamBase {
 public:
  engine::Color bloomTint{1, 1, 1, 1};
  float bloomThreshold = 0.77f;
  float bloomIntensity = 1.7f;
  float bloomSoftness = 0.5f;
  int32_t bloomSamples = 5;
  float bloomBlurRadius = 5.0f;
};

// The bloom's sample textures of the frame being rendered.
class XPostBloomVar : public XPostVarBase {
 public:
  std::vector<std::shared_ptr<engine::RenderTexture>> postSampleRTs;
  void AddSampleRT(std::shared_ptr<engine::RenderTexture> rt) { postSampleRTs.push_back(std::move(rt)); }
  // Gives each sample back to the frame pool early and empties the list (nothing without bDestroy).
  void Clear(bool bDestroy = true);
};

class XPostDarkParam : public XPostParamBase {
 public:
  float targetVal = 0.8f;
  float duration = 0.0f;
  float curVal = 0.0f;  // the value the shader receives
};

class XPostGrayParam : public XPostParamBase {
 public:
  float targetVal = 0.8f;
  float duration = 0.0f;
  float curVal = 0.0f;
};

class XPostSaturationParam : public XPostParamBase {
 public:
  float targetVal = 0.9f;
  float duration = 0.0f;
  float curVal = 0.0f;
};

class XPostChromaticDispersionParam : public XPostParamBase {
 public:
  float targetVal = 0.9f;
  float duration = 0.0f;
  float blur = 0.79f;
  float blurX = 0.5f;
  float blurY = 0.5f;
};

class XPostRadialBlurParam : public XPostParamBase {
 public:
  float targetVal = 30.0f;
  float duration = 0.0f;
  float blur = 1.0f;
  float blurCtX = 0.5f;
  float blurCtY = 0.5f;
  float blurCount = 1.0f;
};

class XPostRadialDarkParam : public XPostParamBase {
 public:
  float duration = 0.0f;
  float targetVal = 2.0f;
  engine::Color vignetteColor{0, 0, 0, 1};
  engine::Vector2 vignetteCenter{0.5f, 0.5f};
  float vignetteIntensity = 2.0f;
  float vignetteSmoothness = 1.0f;
  float vignetteRoundness = 1.0f;
};

// The same fields and defaults as the radial dark; reaches scripts as its base.
class XPostColorGradingParam : public XPostParamBase {
 public:
  float duration = 0.0f;
  float targetVal = 2.0f;
  engine::Color vignetteColor{0, 0, 0, 1};
  engine::Vector2 vignetteCenter{0.5f, 0.5f};
  float vignetteIntensity = 2.0f;
  float vignetteSmoothness = 1.0f;
  float vignetteRoundness = 1.0f;
};

class XPostFilmGrainParam : public XPostParamBase {
 public:
  float duration = 0.0f;
  float targetVal = 1.0f;
  float filmGrainIntensity = 1.0f;
  float filmGrainTiling = 2.0f;
};

// Kept for the scripts; nothing reads it. Reaches scripts as its base.
class XPostDepthOfFieldParam : public XPostParamBase {
 public:
  float dofThreshold = 0.77f;
};

class XPostFXAAParam : public XPostParamBase {
 public:
  XPostFXAA_LuminanceMode fxaaLuminanceMode = XPostFXAA_LuminanceMode::InGreen;
  float contrastThreshold = 0.0625f;
  float relativeThreshold = 0.166f;
  float subpixelBlending = 0.75f;
  bool fxaaLvHigh = false;
  bool fxaaGammaBlend = false;
  bool fxaaKeepAlpha = false;
};

class XPostFogParam : public XPostParamBase {
 public:
  bool distanceFog = false;
  engine::FogMode fogMode = engine::FogMode::Linear;
  engine::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogStartDistance = 0.0f;
  float fogEndDistance = 0.0f;
  float fogDensity = 0.01f;
  bool fogUseClipSpace = false;
  bool heightFog = false;
  float heightFogY = 1.0f;
  float heightFogDensity = 0.01f;
  bool fogWithSkybox = false;
  bool paramChanged = false;
  float targetVal = 0.8f;
  float duration = 0.0f;
  float curVal = 0.0f;
};

// The fog of war's and the camera shot's settings; their variable records have files of their own.
class XPostFogOfWarParam : public XPostParamBase {
 public:
  float fogSizeX = 0.0f;
  float fogSizeZ = 0.0f;
  engine::Vector3 fogCenterPos{0, 0, 0};
  int32_t fogDataTexW = 0;
  int32_t fogDataTexH = 0;
  float blurOffset = 1.0f;
  int32_t blurSamples = 5;
  float blurDownRate = 0.5f;
  engine::Color fogColor{0, 0, 0, 1};
  bool fogMini = false;
  int32_t fogMiniTexSize = 512;
  bool paramChanged = false;
  float targetVal = 0.8f;
  float duration = 0.0f;
  float curVal = 0.0f;
};

class XPostCameraShotParam : public XPostParamBase {
 public:
  float blurDownRate = 0.25f;
  float blurOffset = 1.0f;
  int32_t blurSamples = 5;
  int32_t maxSize = 2048;
  float widthScaleRate = 1.0f;
  float heightScaleRate = 1.0f;
};
