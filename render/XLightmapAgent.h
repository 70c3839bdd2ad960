#pragma once
// XLightmapAgent: sits on the root of a lit model or map piece, asks its manager for its
// lightmap set and applies it: each authored renderer record gives one of the object's mesh
// renderers the set's lightmap index and its scale and offset (and re-binds its materials to the
// shaders of the same names), the scene's probes get the set's baked values, the lightmap mode
// and the scene fog are the set's. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/LightmapSettings.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "render/XLightmapManager.h"

class XLightmapAgent : public engine::MonoBehaviour {
 public:
  engine::Ref<XLightmapManager> lightmapMgr;
  std::string lightmapKey;
  std::string mapName;
  std::optional<std::string> resTag;  // null: "lightmap"
  bool affectStaticBatch = false;
  bool combineStaticMesh = false;
  engine::Ref<engine::GameObject> prefabRootObj;  // the agent's own object unless authored

  void Awake() override;

  // Asks for the set unless it is applied already and the engine still holds lightmaps.
  void ApplyLightmap();
  void ClearLightmap();
  void CombineLightmapStaticMesh();

  // Applies workingMeta; a failure of any step is logged ("Apply WorkingMeta ...") and ends it.
  void ApplyWorkingMeta();
  // The cached lit renderers, or (none cached) the active mesh renderers of prefabRootObj and
  // its descendants, root first, now cached.
  const std::vector<engine::Ref<engine::MeshRenderer>>& GetPrefabRenders();

  XLightmapMeta* workingMetaObject() const { return workingMeta.Get(); }
  const std::vector<engine::SphericalHarmonicsL2>& workingProbeValues() const { return workingProbes; }

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  void ApplySteps(XLightmapMeta& meta, XLightmapManager& manager);

  std::vector<engine::Ref<engine::MeshRenderer>> prefabRenderList;
  engine::Ref<XLightmapMeta> workingMeta;
  std::vector<engine::SphericalHarmonicsL2> workingProbes;
};
