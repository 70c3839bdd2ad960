#pragma once
// The post-processing chain's enumerations and the empty bases of its records: every parameter
// record (settings that scripts write) derives from XPostParamBase, every variable record
// (working textures and objects of an effect) from XPostVarBase.

#include <cstdint>

enum class XPostType : int32_t {
  None = 0,
  RadialDark = 1,
  Dark = 2,
  Bloom = 3,
  DepthOfField = 4,
  CameraShot = 5,
  Gray = 6,
  Saturation = 7,
  ChromaticDispersion = 8,
  RadialBlur = 9,
  ColorGrading = 10,
  FilmGrain = 11,
  Fog = 12,
  FogOfWar = 13,
  FXAA = 14,
  EnumCount = 15,
};

enum class XPostQuality : int32_t { Low = 0, Normal = 1, High = 2 };

enum class XPostFXAA_LuminanceMode : int32_t { InAlpha = 0, InGreen = 1, Calculate = 2 };

class XPostParamBase {
 public:
  virtual ~XPostParamBase() = default;
};

class XPostVarBase {
 public:
  virtual ~XPostVarBase() = default;
};
