/*
 * Requests a lightmap set from the manager and writes it to the object's renderers and to the
 * engine's global lighting state. ApplyLightmap starts the request, its callback stores
 * workingMeta, and ApplyWorkingMeta runs the steps. The set must be filed in the manager by then,
 * because its lightmap index is looked up there by key. The renderer list and the built probe
 * values stay cached between calls.
 */
#include "render/XLightmapAgent.h"

#include <exception>
#include <map>
#include <memory>

#include "engine/RenderSettings.h"
#include "foundation/XLog.h"
#include "render/XShaderUtility.h"
#include "res/XSceneManager.h"

void XLightmapAgent::Awake() {
  if (!prefabRootObj) prefabRootObj = engine::Ref<engine::GameObject>(gameObject());
}

void XLightmapAgent::ApplyLightmap() {
  XLightmapManager* manager = lightmapMgr.Get();
  if (!manager || lightmapKey.empty() || mapName.empty()) return;
  // Both conditions matter: after the manager has cleared the engine's lightmaps the key may still
  // match, and the set has to be requested again.
  if (XLightmapMeta* applied = workingMeta.Get();
      applied && applied->lightmapKey == lightmapKey && !engine::LightmapSettings::lightmaps().empty())
    return;
  // The answer may come after the agent is destroyed, so the callback holds a Ref and checks it
  // instead of capturing this.
  engine::Ref<XLightmapAgent> self(this);
  auto loaded = XLightmapManager::OnSceneLightmapLoaded::Native(
      [self](XLightmapMeta* meta) {
        XLightmapAgent* agent = self.Get();
        if (!agent || !meta) return;
        agent->workingMeta = engine::Ref<XLightmapMeta>(meta);
        agent->ApplyWorkingMeta();
      },
      this, 1);
  manager->LoadSceneLightmap(resTag, lightmapKey, mapName, std::move(loaded));
}

void XLightmapAgent::ClearLightmap() {
  if (XLightmapManager* manager = lightmapMgr.Get()) manager->ClearSceneLightmap(true);
}

void XLightmapAgent::CombineLightmapStaticMesh() {
  if (combineStaticMesh && prefabRootObj) XSceneManager::DoStaticMeshCombine(prefabRootObj.Get());
}

void XLightmapAgent::ApplyWorkingMeta() {
  // The locked pointers keep the meta and the manager in memory until all steps have run.
  std::shared_ptr<XLightmapMeta> meta = workingMeta.Lock();
  std::shared_ptr<XLightmapManager> manager = lightmapMgr.Lock();
  if (!meta || !manager || !prefabRootObj) return;
  try {
    ApplySteps(*meta, *manager);
  } catch (const std::exception& e) {
    XLog::LogError("Apply WorkingMeta ", e.what());
  }
}

void XLightmapAgent::ApplySteps(XLightmapMeta& meta, XLightmapManager& manager) {
  const int32_t lightmapIndex = manager.FindSceneLightmapIndex(meta.lightmapKey);
  // Returning here, before the first write, leaves renderers, probes and fog as they were.
  if (lightmapIndex == -1) {
    XLog::LogError("lightmapIndex == -1 | ", meta.lightmapKey);
    return;
  }

  const std::vector<engine::Ref<engine::MeshRenderer>> renderers = GetPrefabRenders();
  const int32_t count = static_cast<int32_t>(renderers.size());
  std::map<std::string, std::shared_ptr<engine::Shader>> shaders;  // for this call only
  for (const XLightRenderInfo& info : meta.lightRenderInfoList) {
    // With 3 renderers, indices 0 to 2 are used, while -1 or 3 is logged and skipped and the
    // remaining records still apply.
    if (info.renderIndex < 0 || info.renderIndex >= count) {
      XLog::LogWarning("wrong render index | ", info.renderIndex, " | ", count);
      continue;
    }
    engine::MeshRenderer* renderer = renderers[static_cast<std::size_t>(info.renderIndex)].Get();
    if (!renderer) continue;  // destroyed since it was cached
    renderer->set_lightmapIndex(lightmapIndex);
    // A statically batched renderer gets the lightmap index but keeps its scale and offset unless
    // affectStaticBatch is set.
    if (affectStaticBatch || !renderer->isPartOfStaticBatch()) renderer->set_lightmapScaleOffset(info.lightmapOffsetScale);
    for (const auto& material : renderer->sharedMaterials()) {
      if (!material || material->IsDestroyed()) continue;
      const std::string name = material->shaderName();
      auto it = shaders.find(name);
      // Each shader name found is looked up once per call. A failed lookup is not remembered, so
      // each further material with that name tries and logs again.
      std::shared_ptr<engine::Shader> shader = it != shaders.end() ? it->second : XShaderUtility::FindShader(name);
      if (!shader) {
        XLog::LogError("XLightmapAgent not find shader | ", name);
        continue;
      }
      shaders[name] = shader;
      material->set_shader(shader);
    }
  }

  engine::LightProbes* probes = engine::LightmapSettings::lightProbes();
  if (probes && !meta.lightProbeSHList.empty()) {
    // Built aside and moved in at the end, so an exception while decoding leaves the earlier
    // workingProbes whole.
    std::vector<engine::SphericalHarmonicsL2> built(meta.lightProbeSHList.size());
    for (std::size_t i = 0; i < built.size(); ++i) meta.lightProbeSHList[i].DeserializeProbeSH(built[i]);
    workingProbes = std::move(built);
  }
  if (probes) probes->set_bakedProbes(workingProbes);

  engine::LightmapSettings::set_lightmapsMode(meta.lightmapMode);

  // A set without fog records leaves the scene's fog alone, including whether it is on.
  if (!meta.lightFogInfoList.empty()) {
    const XLightFogInfo& fog = meta.lightFogInfoList.front();
    engine::RenderSettings::set_fogMode(fog.fogMode);
    engine::RenderSettings::set_fogColor(fog.fogColor);
    engine::RenderSettings::set_fogStartDistance(fog.fogStartDistance);
    engine::RenderSettings::set_fogEndDistance(fog.fogEndDistance);
    engine::RenderSettings::set_fogDensity(fog.fogDensity);
    engine::RenderSettings::set_fog(true);
  }
  XLog::LogWarning("Apply Lightmap ", meta.lightmapKey);
}

const std::vector<engine::Ref<engine::MeshRenderer>>& XLightmapAgent::GetPrefabRenders() {
  // The renderIndex values count positions in this list. It is kept once filled, so which objects
  // are active at the first call decides what each index means afterwards.
  if (!prefabRenderList.empty()) return prefabRenderList;
  if (engine::GameObject* root = prefabRootObj.Get())
    for (engine::MeshRenderer* r : root->GetComponentsInChildren<engine::MeshRenderer>(false))
      prefabRenderList.emplace_back(r);
  return prefabRenderList;
}

std::shared_ptr<engine::Component> XLightmapAgent::Clone() const {
  // The renderer cache, working meta and probe values are left out, so the copy gathers renderers
  // under its own root and does not count as already applied.
  auto c = std::make_shared<XLightmapAgent>();
  c->lightmapMgr = lightmapMgr;
  c->lightmapKey = lightmapKey;
  c->mapName = mapName;
  c->resTag = resTag;
  c->affectStaticBatch = affectStaticBatch;
  c->combineStaticMesh = combineStaticMesh;
  c->prefabRootObj = prefabRootObj;
  c->set_enabled(enabled());
  return c;
}

void XLightmapAgent::RemapReferences(const engine::ObjectRemap& map) {
  // Clone copies these two references unchanged, so they must pass through the map here to point
  // at the copied objects where it has them.
  lightmapMgr = map.Remap(lightmapMgr);
  prefabRootObj = map.Remap(prefabRootObj);
}
