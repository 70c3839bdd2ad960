/*
 * Probe decoding and the copying of the three components. Each Clone fills a new component field
 * by field, so a field added to a class is missing from its copies until Clone names it too. The
 * texture lists hold shared pointers, so a copy and its source refer to the same textures.
 */
#include "render/XLightmapMeta.h"

#include <algorithm>

void XLightProbeSH::DeserializeProbeSH(engine::SphericalHarmonicsL2& probe) const {
  const std::size_t n = std::min<std::size_t>(probeFactors.size(), kFactorCount);
  // Runs over all 27 values so that a reused probe keeps nothing old: with 10 factors, 0..9 are
  // copied and 10..26 become 0.
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFactorCount); ++i)
    probe.values[i] = i < n ? probeFactors[i] : 0.0f;
}

std::shared_ptr<engine::Component> XLightmapMeta::Clone() const {
  auto c = std::make_shared<XLightmapMeta>();
  c->lightmapKey = lightmapKey;
  c->lightmapTag = lightmapTag;
  c->lightmapName = lightmapName;
  c->mapName = mapName;
  c->lightmapBundleName = lightmapBundleName;
  c->lightmapMode = lightmapMode;
  c->lightmapColorList = lightmapColorList;
  c->lightmapDirList = lightmapDirList;
  c->lightShadowMaskList = lightShadowMaskList;
  c->lightProbeSHList = lightProbeSHList;
  c->lightRenderInfoList = lightRenderInfoList;
  c->lightFogInfoList = lightFogInfoList;
  c->set_enabled(enabled());
  return c;
}

std::shared_ptr<engine::Component> XLightmapHDR::Clone() const {
  auto c = std::make_shared<XLightmapHDR>();
  c->exrPath = exrPath;
  c->pngPath = pngPath;
  c->set_enabled(enabled());
  return c;
}

std::shared_ptr<engine::Component> XLightmapMaker::Clone() const {
  auto c = std::make_shared<XLightmapMaker>();
  c->set_enabled(enabled());
  return c;
}
