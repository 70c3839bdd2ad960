/*
 * Fills environment components from their serialized fields. Register ties each component's type
 * name to a reader, and the readers hand nested records, gradients, curves and enums to the
 * helpers above it. Most plain values pass the member's current value as the fallback, so the
 * defaults live in the component types and not here. Texts, texture lists and asset references are
 * read without such a fallback and overwrite the member. Stored enum numbers are mostly checked
 * before the cast, but what an unknown number turns into differs from helper to helper.
 */
#include "render/XEnvironTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "render/XLightmapAgent.h"
#include "render/XLightmapManager.h"
#include "render/XLightmapMeta.h"
#include "render/XSkyDomeEnviron.h"
#include "render/XWaterMeta.h"
#include "render/XWaterShore.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;

// Pushes one entry for each array item without filtering, so entry i of the result belongs to item
// i of the stored array. XLightmapManager::AppendLightmapSettings pairs the colour, direction and
// shadow mask textures by that position.
std::vector<std::shared_ptr<engine::Texture2D>> Textures(const SerializedValue& v) {
  std::vector<std::shared_ptr<engine::Texture2D>> out;
  for (const auto& item : v.AsArray()) out.push_back(item.AsAsset<engine::Texture2D>());
  return out;
}

// Builds one T for each array item. The record is default-constructed before read sees it, so a
// fallback taken from the record inside read is T's own default, and a read that returns early
// still leaves a default record in its place. Positions therefore match the stored array.
template <class T, class Read>
std::vector<T> Records(const SerializedValue& v, Read read) {
  std::vector<T> out;
  for (const auto& item : v.AsArray()) {
    T record;
    read(record, item.AsRecord());
    out.push_back(std::move(record));
  }
  return out;
}

// {"colorKeys": [{"color", "time"}], "alphaKeys": [{"alpha", "time"}], "mode"}; none keeps def.
engine::Gradient GradientOf(const SerializedValue& v, engine::Gradient def) {
  // Only a null value returns def untouched. Once a record is present its keys and mode replace
  // those of def, even when one of the key lists is empty.
  if (v.IsNull()) return def;
  const SerializedFields r = v.AsRecord();
  // A key without a colour falls back to opaque white, and an alpha key further down without an
  // alpha falls back to 1.
  std::vector<engine::GradientColorKey> colors;
  for (const auto& k : r["colorKeys"].AsArray())
    colors.push_back({k.AsRecord()["color"].AsColor({1, 1, 1, 1}), k.AsRecord()["time"].AsFloat()});
  std::vector<engine::GradientAlphaKey> alphas;
  for (const auto& k : r["alphaKeys"].AsArray())
    alphas.push_back({k.AsRecord()["alpha"].AsFloat(1), k.AsRecord()["time"].AsFloat()});
  def.SetKeys(std::move(colors), std::move(alphas));
  // Only 1 selects Fixed. Any other number gives Blend, and the mode def came with is not
  // consulted.
  def.set_mode(r["mode"].AsInt() == 1 ? engine::GradientMode::Fixed : engine::GradientMode::Blend);
  return def;
}

// {"keys": [{"time", "value", "inTangent", "outTangent"}]}; none keeps def.
engine::AnimationCurve CurveOf(const SerializedValue& v, engine::AnimationCurve def) {
  if (v.IsNull()) return def;
  // Starts from an empty curve, not from def, so stored keys are never mixed with default ones. A
  // record with an empty "keys" array gives a curve without keys.
  engine::AnimationCurve curve;
  for (const auto& item : v.AsRecord()["keys"].AsArray()) {
    const SerializedFields k = item.AsRecord();
    curve.AddKey(engine::Keyframe(k["time"].AsFloat(), k["value"].AsFloat(), k["inTangent"].AsFloat(),
                                  k["outTangent"].AsFloat()));
  }
  return curve;
}

// Serves both the sun and the moon of the dome, which store their angles under the same field
// names inside separate records.
void ReadPlanet(XSkyDomePPlanet& p, const SerializedFields& f) {
  p.planetAzimuth = f["planetAzimuth"].AsFloat(p.planetAzimuth);
  p.planetAltitude = f["planetAltitude"].AsFloat(p.planetAltitude);
}

void ReadAtmosphere(XSkyDomePAtmosphere& a, const SerializedFields& f) {
  a.atmosphereSamples = f["atmosphereSamples"].AsInt(a.atmosphereSamples);
  a.atmosphereExposure = f["atmosphereExposure"].AsFloat(a.atmosphereExposure);
  a.atmosphereExponentFade = f["atmosphereExponentFade"].AsFloat(a.atmosphereExponentFade);
  a.mieConst = f["mieConst"].AsFloat(a.mieConst);
  // The member goes in as def and the result is assigned back over it, so a null field leaves the
  // gradient as it was. The curves below work the same way.
  a.mieSunColor = GradientOf(f["mieSunColor"], a.mieSunColor);
  a.mieSunScatter = CurveOf(f["mieSunScatter"], a.mieSunScatter);
  a.mieSunAnisotropy = f["mieSunAnisotropy"].AsFloat(a.mieSunAnisotropy);
  a.mieMoonColor = GradientOf(f["mieMoonColor"], a.mieMoonColor);
  a.mieMoonScatter = CurveOf(f["mieMoonScatter"], a.mieMoonScatter);
  a.mieMoonAnisotropy = f["mieMoonAnisotropy"].AsFloat(a.mieMoonAnisotropy);
  a.rayleighScatter = CurveOf(f["rayleighScatter"], a.rayleighScatter);
  a.rayleighWavelengthR = f["rayleighWavelengthR"].AsFloat(a.rayleighWavelengthR);
  a.rayleighWavelengthG = f["rayleighWavelengthG"].AsFloat(a.rayleighWavelengthG);
  a.rayleighWavelengthB = f["rayleighWavelengthB"].AsFloat(a.rayleighWavelengthB);
  a.dayBrightness = CurveOf(f["dayBrightness"], a.dayBrightness);
  a.dayColor = GradientOf(f["dayColor"], a.dayColor);
  a.nightBrightness = f["nightBrightness"].AsFloat(a.nightBrightness);
  a.nightColor = f["nightColor"].AsColor(a.nightColor);
  // The number is checked before the cast so that the member holds a known mode: 1 and 2 are kept,
  // while 0, 7 or -1 become Off. The fallback is the current mode, so a field that falls back
  // leaves a mode of 1 or 2 in place.
  const int mode = f["nightRayleighMode"].AsInt(static_cast<int>(a.nightRayleighMode));
  a.nightRayleighMode = mode == 1 || mode == 2 ? static_cast<NightRayleighMode>(mode) : NightRayleighMode::Off;
}

void ReadCloud(XSkyDomePCloud& c, const SerializedFields& f) {
  c.cloudScaleSizeY = f["cloudScaleSizeY"].AsFloat(c.cloudScaleSizeY);
  c.cloudRotateSpeed = f["cloudRotateSpeed"].AsFloat(c.cloudRotateSpeed);
  c.cloudTexScale = f["cloudTexScale"].AsVector2(c.cloudTexScale);
  c.cloudTexOffset = f["cloudTexOffset"].AsVector2(c.cloudTexOffset);
  // The cloud colour is a gradient and goes through GradientOf, unlike the galaxy and star colours
  // below, which are single colours.
  c.cloudColor = GradientOf(f["cloudColor"], c.cloudColor);
  c.cloudIntensity = f["cloudIntensity"].AsFloat(c.cloudIntensity);
  c.cloudCoverage = f["cloudCoverage"].AsFloat(c.cloudCoverage);
  c.cloudDensity = f["cloudDensity"].AsFloat(c.cloudDensity);
}

void ReadGalaxy(XSkyDomePGalaxy& g, const SerializedFields& f) {
  g.galaxyColor = f["galaxyColor"].AsColor(g.galaxyColor);
  // The intensity here is a curve, whereas the cloud's is a single number; swapping the two
  // readers would not match the member types.
  g.galaxyIntensity = CurveOf(f["galaxyIntensity"], g.galaxyIntensity);
  g.galaxyExponentFade = f["galaxyExponentFade"].AsFloat(g.galaxyExponentFade);
}

void ReadStars(XSkyDomePStars& s, const SerializedFields& f) {
  s.starsColor = f["starsColor"].AsColor(s.starsColor);
  s.starsIntensity = CurveOf(f["starsIntensity"], s.starsIntensity);
  s.starsFlash = f["starsFlash"].AsFloat(s.starsFlash);
  s.starsFlashSpeed = f["starsFlashSpeed"].AsFloat(s.starsFlashSpeed);
}

void ReadNearspace(XSkyDomePNearspace& n, const SerializedFields& f) {
  n.nearspaceSun = f["nearspaceSun"].AsBool(n.nearspaceSun);
  n.nearspaceMoon = f["nearspaceMoon"].AsBool(n.nearspaceMoon);
  n.nearspaceSunColor = GradientOf(f["nearspaceSunColor"], n.nearspaceSunColor);
  n.nearspaceSunSize = CurveOf(f["nearspaceSunSize"], n.nearspaceSunSize);
  n.nearspaceSunIntensity = f["nearspaceSunIntensity"].AsFloat(n.nearspaceSunIntensity);
  n.nearspaceMoonColor = GradientOf(f["nearspaceMoonColor"], n.nearspaceMoonColor);
  n.nearspaceMoonSize = CurveOf(f["nearspaceMoonSize"], n.nearspaceMoonSize);
  n.nearspaceMoonIntensity = f["nearspaceMoonIntensity"].AsFloat(n.nearspaceMoonIntensity);
  n.nearspaceMoonExponentFade = f["nearspaceMoonExponentFade"].AsFloat(n.nearspaceMoonExponentFade);
  // nearspaceMoonRT: bundles here carry no render textures; whoever sets the dome up gives it one.
}

// Casts the stored number without a range check, so a number that has no named layer is kept in
// the member as it is. The enum's numeric values are therefore part of the stored format and must
// not be renumbered.
XSortingLayer SortingOf(const SerializedValue& v, XSortingLayer def) {
  return static_cast<XSortingLayer>(v.AsInt(static_cast<int32_t>(def)));
}

void ReadShoreSettings(XWaterShoreSettings& s, const SerializedFields& f) {
  // Accepts 0 to 2. A number outside that range, such as 3 or -1, becomes ShoreWaveDirNone and
  // does not keep the current direction, which differs from FogModeOf.
  const int dir = f["shoreUvDir"].AsInt(static_cast<int32_t>(s.shoreUvDir));
  s.shoreUvDir = dir >= 0 && dir <= 2 ? static_cast<XWaterShoreUvDir>(dir) : XWaterShoreUvDir::ShoreWaveDirNone;
  s.shoreUvDirReverse = f["shoreUvDirReverse"].AsBool(s.shoreUvDirReverse);
  s.shoreWaveTexUvSpread = f["shoreWaveTexUvSpread"].AsFloat(s.shoreWaveTexUvSpread);
  s.shoreWaveMaskUvSpread = f["shoreWaveMaskUvSpread"].AsFloat(s.shoreWaveMaskUvSpread);
  s.shoreOffset = f["shoreOffset"].AsFloat(s.shoreOffset);
  s.shoreSlideMin = f["shoreSlideMin"].AsFloat(s.shoreSlideMin);
  s.shoreSlideMax = f["shoreSlideMax"].AsFloat(s.shoreSlideMax);
  s.shoreSlideSpeed = f["shoreSlideSpeed"].AsFloat(s.shoreSlideSpeed);
  s.shoreSlideSharpness = f["shoreSlideSharpness"].AsFloat(s.shoreSlideSharpness);
  s.shoreScaleMin = f["shoreScaleMin"].AsFloat(s.shoreScaleMin);
  s.shoreScaleMax = f["shoreScaleMax"].AsFloat(s.shoreScaleMax);
  s.shoreScaleSpeed = f["shoreScaleSpeed"].AsFloat(s.shoreScaleSpeed);
  s.shoreScaleSharpness = f["shoreScaleSharpness"].AsFloat(s.shoreScaleSharpness);
  s.shoreFadeSpeed = f["shoreFadeSpeed"].AsFloat(s.shoreFadeSpeed);
  s.shoreFadeToVal = f["shoreFadeToVal"].AsFloat(s.shoreFadeToVal);
}

// Accepts 1 to 3 and otherwise returns def: with a def of mode 2, a stored 3 gives mode 3, while 0
// or 4 gives mode 2 again.
engine::FogMode FogModeOf(int32_t v, engine::FogMode def) {
  return v >= 1 && v <= 3 ? static_cast<engine::FogMode>(v) : def;
}

}  // namespace

// The strings are the type names under which components are registered, and the field names in the
// readers must match the stored data exactly. Renaming a C++ member is harmless as long as its
// string stays the same.
void XEnvironTypes::Register() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XLightmapMeta>("XLightmapMeta", [](XLightmapMeta& m, const SerializedFields& f) {
    // XLightmapManager files the set under this key and XLightmapAgent compares it with its own,
    // so it has to equal the key the set is requested by.
    m.lightmapKey = f["lightmapKey"].AsText();
    m.lightmapTag = f["lightmapTag"].AsText();
    m.lightmapName = f["lightmapName"].AsText();
    m.mapName = f["mapName"].AsText();
    m.lightmapBundleName = f["lightmapBundleName"].AsText();
    // Only 1 selects CombinedDirectional; 0, 2 or any other number ends as NonDirectional. The
    // fallback goes through the same test, so both possible outcomes are named values.
    m.lightmapMode = f["lightmapMode"].AsInt(static_cast<int32_t>(m.lightmapMode)) == 1
                         ? engine::LightmapsMode::CombinedDirectional
                         : engine::LightmapsMode::NonDirectional;
    // The three lists run in parallel. The length of the colour list decides how many lightmap
    // entries the manager makes, and the other two are matched to it by index.
    m.lightmapColorList = Textures(f["lightmapColorList"]);
    m.lightmapDirList = Textures(f["lightmapDirList"]);
    m.lightShadowMaskList = Textures(f["lightShadowMaskList"]);
    m.lightProbeSHList = Records<XLightProbeSH>(f["lightProbeSHList"], [](XLightProbeSH& p, const SerializedFields& r) {
      // A record without the field keeps the factors a default XLightProbeSH has. With the field
      // present they are cleared first, because the stored factors are appended one by one and
      // would otherwise land behind the defaults.
      if (!r.Has("probeFactors")) return;
      p.probeFactors.clear();
      for (const auto& v : r["probeFactors"].AsArray()) p.probeFactors.push_back(v.AsFloat());
    });
    m.lightRenderInfoList =
        Records<XLightRenderInfo>(f["lightRenderInfoList"], [](XLightRenderInfo& i, const SerializedFields& r) {
          // renderIndex is a position in the list XLightmapAgent::GetPrefabRenders returns. The
          // agent takes the lightmap index from the manager and does not use the lightmapIndex
          // stored here.
          i.renderIndex = r["renderIndex"].AsInt(i.renderIndex);
          i.lightmapIndex = r["lightmapIndex"].AsInt(i.lightmapIndex);
          i.lightmapOffsetScale = r["lightmapOffsetScale"].AsVector4(i.lightmapOffsetScale);
        });
    // All stored records are read, but XLightmapAgent applies only the first, so the order of the
    // array matters.
    m.lightFogInfoList = Records<XLightFogInfo>(f["lightFogInfoList"], [](XLightFogInfo& i, const SerializedFields& r) {
      // The record's default mode is passed twice: as the fallback for the field and as the result
      // for a number outside the accepted range.
      i.fogMode = FogModeOf(r["fogMode"].AsInt(static_cast<int32_t>(i.fogMode)), i.fogMode);
      i.fogColor = r["fogColor"].AsColor(i.fogColor);
      i.fogStartDistance = r["fogStartDistance"].AsFloat(i.fogStartDistance);
      i.fogEndDistance = r["fogEndDistance"].AsFloat(i.fogEndDistance);
      i.fogDensity = r["fogDensity"].AsFloat(i.fogDensity);
    });
  });
  ComponentTypes::Register<XSkyDomeEnviron>("XSkyDomeEnviron", [](XSkyDomeEnviron& d, const SerializedFields& f) {
    d.domeRadius = f["domeRadius"].AsFloat(d.domeRadius);
    // Each part of the dome is a nested record with its own reader, so field names need to be
    // unique only within a part.
    ReadPlanet(d.domeSun, f["domeSun"].AsRecord());
    ReadPlanet(d.domeMoon, f["domeMoon"].AsRecord());
    ReadGalaxy(d.domeGalaxy, f["domeGalaxy"].AsRecord());
    ReadStars(d.domeStars, f["domeStars"].AsRecord());
    ReadNearspace(d.domeNearspace, f["domeNearspace"].AsRecord());
    ReadAtmosphere(d.domeAtmosphere, f["domeAtmosphere"].AsRecord());
    ReadCloud(d.domeCloud, f["domeCloud"].AsRecord());
  });
  ComponentTypes::Register<XWaterRiverMeta>("XWaterRiverMeta", [](XWaterRiverMeta& w, const SerializedFields& f) {
    w.waterColor = f["waterColor"].AsColor(w.waterColor);
    w.waterNormalScale = f["waterNormalScale"].AsFloat(w.waterNormalScale);
    w.waterNormalSpeed = f["waterNormalSpeed"].AsVector4(w.waterNormalSpeed);
    w.waterSortingLayer = SortingOf(f["waterSortingLayer"], w.waterSortingLayer);
    w.waterSortingOrderId = f["waterSortingOrderId"].AsInt(w.waterSortingOrderId);
  });
  ComponentTypes::Register<XWaterUvMeta>("XWaterUvMeta", [](XWaterUvMeta& w, const SerializedFields& f) {
    // Renderers are appended to whatever the component already holds, and none are filtered out
    // here.
    for (const auto& item : f["waterMeshRenderList"].AsArray())
      w.waterMeshRenderList.emplace_back(item.AsObject<engine::MeshRenderer>());
    w.waterSortingLayer = SortingOf(f["waterSortingLayer"], w.waterSortingLayer);
    w.waterSortingOrderId = f["waterSortingOrderId"].AsInt(w.waterSortingOrderId);
    w.waterWaveSpeed = f["waterWaveSpeed"].AsVector4(w.waterWaveSpeed);
    // These two values sit behind accessors, so they are handed over together through SetStored,
    // with the present values as fallbacks. Their stored names begin with an underscore, unlike
    // the other fields.
    w.SetStored(f["_waterHorizonColor"].AsColor(w.waterHorizonColor()), f["_waterWaveScale"].AsFloat(w.waterWaveScale()));
  });
  ComponentTypes::Register<XWaterShoreWaveMeta>("XWaterShoreWaveMeta", [](XWaterShoreWaveMeta& s, const SerializedFields& f) {
    ReadShoreSettings(s.shoreWaveSettings, f["shoreWaveSettings"].AsRecord());
  });
  // Registered with an empty reader, so no stored field is copied into this component here. The
  // same holds for the other registrations that pass {}.
  ComponentTypes::Register<XWaterShoreWaveAgent>("XWaterShoreWaveAgent", {});
  ComponentTypes::Register<XWaterDepthMaker>("XWaterDepthMaker", [](XWaterDepthMaker& m, const SerializedFields& f) {
    m.waterBody = f["waterBody"].AsVector4(m.waterBody);
    m.waterUvRotate = f["waterUvRotate"].AsFloat(m.waterUvRotate);
    const int size = f["waterDepthMapSize"].AsInt(static_cast<int32_t>(m.waterDepthMapSize));
    // Only the listed sizes reach the enum. A stored 512 is taken, while 300 is ignored and the
    // present size stays.
    if (size == 128 || size == 256 || size == 512 || size == 1024 || size == 2048)
      m.waterDepthMapSize = static_cast<XWaterDepthMaker::DepthMapSize>(size);
    m.waterDepthScale = f["waterDepthScale"].AsFloat(m.waterDepthScale);
    m.waterDepthPower = f["waterDepthPower"].AsFloat(m.waterDepthPower);
    m.waterDepthEdgeBlurCount = f["waterDepthEdgeBlurCount"].AsInt(m.waterDepthEdgeBlurCount);
    m.waterDepthEdgeBlurOffset = f["waterDepthEdgeBlurOffset"].AsFloat(m.waterDepthEdgeBlurOffset);
    m.waterDepthEdgeBlurBeginWidth = f["waterDepthEdgeBlurBeginWidth"].AsFloat(m.waterDepthEdgeBlurBeginWidth);
    m.waterDepthEdgeBlurPower = f["waterDepthEdgeBlurPower"].AsFloat(m.waterDepthEdgeBlurPower);
    // Asset and object references have no fallback: each is overwritten with the result of its
    // lookup, including the mesh filter and renderer below.
    m.waterDepthTex = f["waterDepthTex"].AsAsset<engine::Texture2D>();
    m.waterMeshQuadTreeDepth = f["waterMeshQuadTreeDepth"].AsInt(m.waterMeshQuadTreeDepth);
    m.waterDepthSamples = f["waterDepthSamples"].AsInt(m.waterDepthSamples);
    m.waterDepthMat = f["waterDepthMat"].AsAsset<engine::Material>();
    m.waterDepthMesh = f["waterDepthMesh"].AsAsset<engine::Mesh>();
    m.waterDepthMeshFilter = engine::Ref<engine::MeshFilter>(f["waterDepthMeshFilter"].AsObject<engine::MeshFilter>());
    m.waterDepthMeshRenderer =
        engine::Ref<engine::MeshRenderer>(f["waterDepthMeshRenderer"].AsObject<engine::MeshRenderer>());
    m.waterShowPlane = f["waterShowPlane"].AsBool(m.waterShowPlane);
    m.waterShowCell = f["waterShowCell"].AsBool(m.waterShowCell);
    m.waterBodyColor = f["waterBodyColor"].AsColor(m.waterBodyColor);
    m.waterBodyLineThickness = f["waterBodyLineThickness"].AsFloat(m.waterBodyLineThickness);
    m.waterPlaneLineThickness = f["waterPlaneLineThickness"].AsFloat(m.waterPlaneLineThickness);
  });
  ComponentTypes::Register<XWaterDepthPainter>("XWaterDepthPainter", {});
  ComponentTypes::Register<XLightmapHDR>("XLightmapHDR", [](XLightmapHDR& h, const SerializedFields& f) {
    h.exrPath = f["exrPath"].AsText();
    h.pngPath = f["pngPath"].AsText();
  });
  ComponentTypes::Register<XLightmapMaker>("XLightmapMaker", {});
  ComponentTypes::Register<XLightmapManager>("XLightmapManager", {});
  ComponentTypes::Register<XLightmapAgent>("XLightmapAgent", [](XLightmapAgent& a, const SerializedFields& f) {
    // Assigned only when the lookup finds a manager, so a reference the agent already has is not
    // replaced by an empty one.
    if (auto mgr = f["lightmapMgr"].AsObject<XLightmapManager>()) a.lightmapMgr = engine::Ref<XLightmapManager>(mgr);
    a.lightmapKey = f["lightmapKey"].AsText();
    a.mapName = f["mapName"].AsText();
    // resTag is optional, and none differs from an empty string: LoadSceneLightmap puts its
    // default tag in place of none but passes an empty string on unchanged.
    a.resTag = f["resTag"].AsString();
    a.affectStaticBatch = f["affectStaticBatch"].AsBool(a.affectStaticBatch);
    a.combineStaticMesh = f["combineStaticMesh"].AsBool(a.combineStaticMesh);
    // When no root is found the reference stays as it was, and if it is unset
    // XLightmapAgent::Awake fills in the agent's own object.
    if (auto root = f["prefabRootObj"].AsObject<engine::GameObject>())
      a.prefabRootObj = engine::Ref<engine::GameObject>(root);
  });
}
