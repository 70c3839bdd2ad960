/*
 * Loads lightmap sets by key, files each in sceneLightmapDict and appends its textures to the
 * engine's lightmap list. A request is answered at once from the filed sets, joins those waiting
 * in sceneLightmapLoaders, or becomes the first waiter and looks for a child object or starts a
 * load. OnSceneLightmapLoadObjDone files the set and then answers the waiters. Callbacks may call
 * back into the manager or destroy things, so waiters are taken out of the dictionary before they
 * run and objects are held or checked again afterwards.
 */
#include "render/XLightmapManager.h"

#include <exception>

#include "core/XEngineVarient.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "res/XResourceInterface.h"
#include "res/XResourceManager.h"

namespace {

// Used only when the caller gives no tag; an empty string counts as a tag and is passed on.
constexpr const char* kDefaultTag = "lightmap";

}  // namespace

// Returns true when the set is filed, already being waited for, or present as a child. False does
// not mean failure alone: it is also the result when this call has just started the load, whose
// answer comes through the callback.
bool XLightmapManager::LoadSceneLightmap(const std::optional<std::string>& resTag, const std::string& lightmapKey,
                                         const std::string& mapName, LoadedFunc onSceneLightmapLoaded) {
  if (mapName.empty()) {
    XLog::LogError("mapName is empty | ", lightmapKey);
    Answer({onSceneLightmapLoaded}, nullptr);
    return false;
  }
  if (auto* filed = sceneLightmapDict.FindValue(lightmapKey)) {
    Answer({onSceneLightmapLoaded}, filed->get());
    return true;
  }
  if (auto* waiting = sceneLightmapLoaders.FindValue(lightmapKey)) {
    waiting->push_back(std::move(onSceneLightmapLoaded));
    return true;
  }
  // Registered before the child lookup and the load, because OnSceneLightmapLoadObjDone finds the
  // callback here. Later requests for the key join this entry and start no second load.
  sceneLightmapLoaders.Add(lightmapKey, {std::move(onSceneLightmapLoaded)});

  if (engine::GameObject* left = FindMetaObjInChild(lightmapKey)) {
    OnSceneLightmapLoadObjDone(lightmapKey, left);
    return true;
  }

  // For key "a" and map "m" the asset is "a.prefab" and the bundle path
  // "map/m/lightmap/a/a.prefab".
  const std::string assetPath = lightmapKey + ".prefab";
  const std::string bundlePath = "map/" + mapName + "/lightmap/" + lightmapKey + "/" + assetPath;
  // The editor reads sets from the project, which this player has not: the request waits until
  // the next clear.
  if (XEngineVarient::GetResMode() == XResMode::Editor) return false;
  const std::string bundleName = XUtility::FormatBundleNameByPath(std::string_view(bundlePath), true);
  engine::Ref<XLightmapManager> self(this);
  auto done = XResourceLoader::ResLoaderCallback::Native(
      [self, lightmapKey, bundlePath](int32_t, std::string, std::shared_ptr<engine::Object> loaded) {
        XLightmapManager* manager = self.Get();
        if (!manager) return;
        auto* templateObj = dynamic_cast<engine::GameObject*>(loaded.get());
        if (!templateObj || !engine::IsAlive(templateObj)) {
          XLog::LogError("lightmap load failed ", bundlePath);
          // A failed load also goes through the common end, so the waiters get null and the key's
          // entry is removed, which lets a later request try again.
          manager->OnSceneLightmapLoadObjDone(lightmapKey, nullptr);
          return;
        }
        engine::GameObject* copy = XUtility::CloneGameObject(templateObj, manager->gameObject());
        if (!self.Get()) return;  // the copy's wake-up took the manager away
        manager->OnSceneLightmapLoadObjDone(lightmapKey, copy);
      },
      this, 1);
  XResourceInterface::FindSceneLightmapAsync(bundleName, bundlePath, assetPath, nullptr, nullptr,
                                             resTag ? *resTag : std::string(kDefaultTag), 0, std::move(done));
  return false;
}

void XLightmapManager::OnSceneLightmapLoadObjDone(const std::string& lightmapKey, engine::GameObject* lightmapObj) {
  // A callback may drop the last other owner of the manager; this reference keeps it alive until
  // the function returns.
  auto keep = weak_from_this().lock();
  std::shared_ptr<XLightmapMeta> meta;
  if (engine::IsAlive(lightmapObj)) {
    if (auto* found = lightmapObj->GetComponent<XLightmapMeta>())
      meta = std::static_pointer_cast<XLightmapMeta>(found->shared_from_this());
    else
      XLog::LogError("lightmap meta not find | ", lightmapObj->name());
  }
  // Filing comes before answering, because the agent's callback at once looks up the set's index
  // by key.
  if (meta) AddSceneLightmap(meta);
  Answer(TakeLoaders(lightmapKey), meta.get());
}

bool XLightmapManager::AddSceneLightmap(const std::shared_ptr<XLightmapMeta>& meta) {
  if (!meta) return false;
  if (sceneLightmapDict.ContainsKey(meta->lightmapKey)) {
    XLog::LogError("meta existed | ", meta->lightmapKey);
    return false;
  }
  sceneLightmapDict.Add(meta->lightmapKey, meta);
  AppendLightmapSettings(*meta);
  return true;
}

void XLightmapManager::AppendLightmapSettings(const XLightmapMeta& meta) {
  // Works on a copy of the engine's list and appends to it, so entries already there keep their
  // indices.
  std::vector<engine::LightmapData> list = engine::LightmapSettings::lightmaps();
  for (std::size_t i = 0; i < meta.lightmapColorList.size(); ++i) {
    engine::LightmapData entry;
    entry.lightmapColor = meta.lightmapColorList[i];
    // The colour list sets the count. With 3 colour and 1 direction texture, three entries are
    // added and only the first has a direction texture.
    if (i < meta.lightmapDirList.size()) entry.lightmapDir = meta.lightmapDirList[i];
    if (i < meta.lightShadowMaskList.size()) entry.shadowMask = meta.lightShadowMaskList[i];
    list.push_back(std::move(entry));
  }
  engine::LightmapSettings::set_lightmaps(std::move(list));
}

void XLightmapManager::ClearSceneLightmap(bool bClearBundle) {
  sceneLightmapLoaders.Clear();  // waiting callbacks are dropped unanswered
  if (bClearBundle) {
    // The metas are held here while their bundles are cleared, so the walk does not depend on the
    // dictionary staying unchanged. The bundle names must be read before the dictionary and the
    // child objects go.
    std::vector<std::shared_ptr<XLightmapMeta>> filed;
    for (int32_t i = 0; i < sceneLightmapDict.Count(); ++i) filed.push_back(sceneLightmapDict.GetValueAt(i));
    for (const auto& meta : filed)
      if (meta) XResourceManager::DoClearBundle(XResClearMode::ForceClear, meta->lightmapBundleName, true);
  }
  sceneLightmapDict.Clear();
  XUtility::DestroyAllChild(gameObject(), false);
  ClearLightmapSettings();
}

bool XLightmapManager::RemoveSceneLightmap(const std::string& lightmapKey, bool bClearBundle) {
  const int32_t index = FindSceneLightmapIndex(lightmapKey);
  // A set that is still loading is not filed yet, so this returns false and its waiters stay
  // registered.
  if (index < 0) return false;
  auto keep = weak_from_this().lock();
  Answer(TakeLoaders(lightmapKey), nullptr);
  // A callback may have removed or cleared it already.
  const int32_t now = FindSceneLightmapIndex(lightmapKey);
  if (now < 0) return true;
  // Uses the index looked up after the callbacks ran, since they may have shifted the entries. The
  // taken pointer keeps the meta valid for the two steps below.
  std::shared_ptr<XLightmapMeta> meta = sceneLightmapDict.TakeValueAt(now);
  if (bClearBundle && meta) XResourceManager::DoClearBundle(XResClearMode::ForceClear, meta->lightmapBundleName, true);
  if (meta && engine::IsAlive(meta.get())) XUtility::Destroy(meta->gameObject());
  return true;
}

int32_t XLightmapManager::FindSceneLightmapIndex(const std::string& lightmapKey) const {
  return sceneLightmapDict.FindIndex(lightmapKey);
}

void XLightmapManager::ClearLightmapSettings() {
  // Probes and lightmaps are written only when there is something to empty, whereas the mode is
  // reset each time.
  if (engine::LightProbes* probes = engine::LightmapSettings::lightProbes(); probes && !probes->bakedProbes().empty())
    probes->set_bakedProbes({});
  if (!engine::LightmapSettings::lightmaps().empty()) engine::LightmapSettings::set_lightmaps({});
  engine::LightmapSettings::set_lightmapsMode(engine::LightmapsMode::CombinedDirectional);
}

void XLightmapManager::ClearLightFog() { engine::RenderSettings::set_fog(false); }

engine::GameObject* XLightmapManager::FindMetaObjInChild(const std::string& lightmapKey) const {
  const engine::Transform* t = transform();
  if (!t) return nullptr;
  // Looks at direct children only and returns the first live one whose name equals the key.
  for (int i = 0; i < t->childCount(); ++i) {
    engine::Transform* child = t->GetChild(i);
    if (child && engine::IsAlive(child->gameObject()) && child->gameObject()->name() == lightmapKey)
      return child->gameObject();
  }
  return nullptr;
}

std::vector<XLightmapManager::LoadedFunc> XLightmapManager::TakeLoaders(const std::string& lightmapKey) {
  // Taking the list out removes the key's entry, so a callback that makes a new request cannot
  // grow the list Answer is walking.
  if (!sceneLightmapLoaders.ContainsKey(lightmapKey)) return {};
  return sceneLightmapLoaders.TakeValueByKey(lightmapKey);
}

void XLightmapManager::Answer(const std::vector<LoadedFunc>& loaders, XLightmapMeta* meta) {
  // The Ref is read anew for each callback, so one that destroys the set does not leave the next
  // with a dangling pointer. An exception is logged and the remaining callbacks still run.
  engine::Ref<XLightmapMeta> held(meta);
  for (const LoadedFunc& f : loaders) {
    if (!f) continue;
    try {
      (*f)(held.Get());  // null once a callback destroyed it
    } catch (const std::exception& e) {
      XLog::LogError("OnSceneLightmapLoaded | ", e.what());
    }
  }
}

// Destruction takes the full clear, so the bundles of the filed sets and the engine's lightmap
// settings go with the manager.
void XLightmapManager::OnDestroy() { ClearSceneLightmap(true); }
