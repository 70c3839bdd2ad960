#include "render/XEnvironTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "render/XLightmapAgent.h"
#include "render/XLightmapManager.h"
#include "render/XLightmapMeta.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;

std::vector<std::shared_ptr<engine::Texture2D>> Textures(const SerializedValue& v) {
  std::vector<std::shared_ptr<engine::Texture2D>> out;
  for (const auto& item : v.AsArray()) out.push_back(item.AsAsset<engine::Texture2D>());
  return out;
}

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

engine::FogMode FogModeOf(int32_t v, engine::FogMode def) {
  return v >= 1 && v <= 3 ? static_cast<engine::FogMode>(v) : def;
}

}  // namespace

void XEnvironTypes::Register() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XLightmapMeta>("XLightmapMeta", [](XLightmapMeta& m, const SerializedFields& f) {
    m.lightmapKey = f["lightmapKey"].AsText();
    m.lightmapTag = f["lightmapTag"].AsText();
    m.lightmapName = f["lightmapName"].AsText();
    m.mapName = f["mapName"].AsText();
    m.lightmapBundleName = f["lightmapBundleName"].AsText();
    m.lightmapMode = f["lightmapMode"].AsInt(static_cast<int32_t>(m.lightmapMode)) == 1
                         ? engine::LightmapsMode::CombinedDirectional
                         : engine::LightmapsMode::NonDirectional;
    m.lightmapColorList = Textures(f["lightmapColorList"]);
    m.lightmapDirList = Textures(f["lightmapDirList"]);
    m.lightShadowMaskList = Textures(f["lightShadowMaskList"]);
    m.lightProbeSHList = Records<XLightProbeSH>(f["lightProbeSHList"], [](XLightProbeSH& p, const SerializedFields& r) {
      if (!r.Has("probeFactors")) return;
      p.probeFactors.clear();
      for (const auto& v : r["probeFactors"].AsArray()) p.probeFactors.push_back(v.AsFloat());
    });
    m.lightRenderInfoList =
        Records<XLightRenderInfo>(f["lightRenderInfoList"], [](XLightRenderInfo& i, const SerializedFields& r) {
          i.renderIndex = r["renderIndex"].AsInt(i.renderIndex);
          i.lightmapIndex = r["lightmapIndex"].AsInt(i.lightmapIndex);
          i.lightmapOffsetScale = r["lightmapOffsetScale"].AsVector4(i.lightmapOffsetScale);
        });
    m.lightFogInfoList = Records<XLightFogInfo>(f["lightFogInfoList"], [](XLightFogInfo& i, const SerializedFields& r) {
      i.fogMode = FogModeOf(r["fogMode"].AsInt(static_cast<int32_t>(i.fogMode)), i.fogMode);
      i.fogColor = r["fogColor"].AsColor(i.fogColor);
      i.fogStartDistance = r["fogStartDistance"].AsFloat(i.fogStartDistance);
      i.fogEndDistance = r["fogEndDistance"].AsFloat(i.fogEndDistance);
      i.fogDensity = r["fogDensity"].AsFloat(i.fogDensity);
    });
  });
  ComponentTypes::Register<XLightmapHDR>("XLightmapHDR", [](XLightmapHDR& h, const SerializedFields& f) {
    h.exrPath = f["exrPath"].AsText();
    h.pngPath = f["pngPath"].AsText();
  });
  ComponentTypes::Register<XLightmapMaker>("XLightmapMaker", {});
  ComponentTypes::Register<XLightmapManager>("XLightmapManager", {});
  ComponentTypes::Register<XLightmapAgent>("XLightmapAgent", [](XLightmapAgent& a, const SerializedFields& f) {
    if (auto mgr = f["lightmapMgr"].AsObject<XLightmapManager>()) a.lightmapMgr = engine::Ref<XLightmapManager>(mgr);
    a.lightmapKey = f["lightmapKey"].AsText();
    a.mapName = f["mapName"].AsText();
    a.resTag = f["resTag"].AsString();
    a.affectStaticBatch = f["affectStaticBatch"].AsBool(a.affectStaticBatch);
    a.combineStaticMesh = f["combineStaticMesh"].AsBool(a.combineStaticMesh);
    if (auto root = f["prefabRootObj"].AsObject<engine::GameObject>())
      a.prefabRootObj = engine::Ref<engine::GameObject>(root);
  });
}
