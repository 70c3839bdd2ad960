#pragma once
// The baked light of one lightmap set, carried by the root of the set's template: its textures,
// its light-probe values, where each lit renderer reads its lightmap, and its scene fog. All
// fields are authored with the set; XLightmapAgent applies them.
//
// XLightmapHDR and XLightmapMaker are authoring components of the baking step: they carry their
// fields and do nothing at run time.

#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/LightmapSettings.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderSettings.h"
#include "engine/Texture2D.h"
#include "engine/Vector.h"

// Second-order spherical harmonics of one probe: red 0..8, green 9..17, blue 18..26.
struct XLightProbeSH {
  static constexpr int kFactorCount = 27;
  std::vector<float> probeFactors = std::vector<float>(kFactorCount, 0.0f);

  // Coefficient k of channel c is probeFactors[c * 9 + k]. A list shorter than 27 (a set from the
  // content server may hold one) gives 0 for what it lacks; a longer one's extra values are unused.
  void DeserializeProbeSH(engine::SphericalHarmonicsL2& probe) const;
};

struct XLightRenderInfo {
  int32_t renderIndex = 0;   // into the agent's list of lit renderers
  int32_t lightmapIndex = 0;  // as baked; not read when the set is applied
  engine::Vector4 lightmapOffsetScale{1, 1, 0, 0};
};

struct XLightFogInfo {
  engine::FogMode fogMode = engine::FogMode::Linear;
  engine::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  float fogDensity = 0.01f;
};

class XLightmapMeta : public engine::MonoBehaviour {
 public:
  std::string lightmapKey;
  std::string lightmapTag;   // authored label
  std::string lightmapName;  // authored label
  std::string mapName;
  std::string lightmapBundleName;
  engine::LightmapsMode lightmapMode = engine::LightmapsMode::NonDirectional;
  std::vector<std::shared_ptr<engine::Texture2D>> lightmapColorList;
  std::vector<std::shared_ptr<engine::Texture2D>> lightmapDirList;
  std::vector<std::shared_ptr<engine::Texture2D>> lightShadowMaskList;
  std::vector<XLightProbeSH> lightProbeSHList;
  std::vector<XLightRenderInfo> lightRenderInfoList;
  std::vector<XLightFogInfo> lightFogInfoList;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};

class XLightmapHDR : public engine::MonoBehaviour {
 public:
  static constexpr const char* kLogLuvShader = "QV/PostProcess/LogLuv";
  static constexpr const char* kHdrToRGBMShader = "QV/PostProcess/HdrToRGBM";
  std::string exrPath;  // the baked EXR image
  std::string pngPath;  // the PNG it is turned into

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};

class XLightmapMaker : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};
