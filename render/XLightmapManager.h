#pragma once
// XLightmapManager: loads lightmap sets on request and keeps the loaded ones as children of its
// own object, filed by key in load order; a filed set's textures are appended to the engine's
// lightmap list. A key is absent, waiting (requests queue in sceneLightmapLoaders until its load
// finishes or the manager clears) or filed (in sceneLightmapDict, until cleared or removed).
//
// The renderers of a set take the set's position in sceneLightmapDict as their lightmap index.
// That matches the engine's list only while every set holds one colour texture and the list was
// empty before the first; removing a set leaves the later ones pointing one texture off until
// the scripts clear and reload.
//
// Waiting callbacks are taken out of the table before any of them is called, so a callback that
// loads, clears or removes again finds a consistent table: each is answered once, or dropped by
// a clear. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "foundation/XKeyValueList.h"
#include "render/XLightmapMeta.h"

class XLightmapManager : public engine::MonoBehaviour {
 public:
  struct OnSceneLightmapLoadedTag;
  // meta: the set, or null when it could not be had.
  using OnSceneLightmapLoaded = script::Delegate<void(XLightmapMeta* meta), OnSceneLightmapLoadedTag>;
  using LoadedFunc = script::Callback<OnSceneLightmapLoaded>;

  XKeyValueList<std::string, std::shared_ptr<XLightmapMeta>> sceneLightmapDict;
  XKeyValueList<std::string, std::vector<LoadedFunc>> sceneLightmapLoaders;

  // True when the callback was answered at once or joined a waiting load; false for an empty map
  // name, in the editor resource mode and after starting a new load. A null tag loads under
  // "lightmap".
  bool LoadSceneLightmap(const std::optional<std::string>& resTag, const std::string& lightmapKey,
                         const std::string& mapName, LoadedFunc onSceneLightmapLoaded);
  void ClearSceneLightmap(bool bClearBundle = true);
  void ClearAllSceneLightmap() { ClearSceneLightmap(true); }
  bool RemoveSceneLightmap(const std::string& lightmapKey, bool bClearBundle = true);
  int32_t FindSceneLightmapIndex(const std::string& lightmapKey) const;
  int32_t sceneLightmapCount() const { return sceneLightmapDict.Count(); }
  // Empties the lightmap list and the probes' baked values; the mode becomes combined
  // directional. The filed sets stay.
  static void ClearLightmapSettings();
  // Switches the scene fog off.
  void ClearLightFog();

  static void AppendLightmapSettings(const XLightmapMeta& meta);
  bool AddSceneLightmap(const std::shared_ptr<XLightmapMeta>& meta);
  // The direct child named after the key (a set left from an earlier load), or null.
  engine::GameObject* FindMetaObjInChild(const std::string& lightmapKey) const;
  void OnSceneLightmapLoadObjDone(const std::string& lightmapKey, engine::GameObject* lightmapObj);

  void OnDestroy() override;

 private:
  // The callbacks waiting for the key, out of the table.
  std::vector<LoadedFunc> TakeLoaders(const std::string& lightmapKey);
  static void Answer(const std::vector<LoadedFunc>& loaders, XLightmapMeta* meta);
};
