#pragma once
// XRenderMatsMgr: one owner's registry of temporary material swaps on renderers (the UI
// rectangle mask puts clip-capable materials on the renderers it clips and restores them later).
// A renderer stays registered from its first swap until the manager is cleared; restoring does
// not unregister it. After a destroying clear every operation does nothing or answers null.
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Renderer.h"
#include "render/XRenderMatsInfo.h"

class XRenderMatsMgr {
 public:
  explicit XRenderMatsMgr(engine::Component* behav);

  // The owning component, kept for reference.
  engine::Ref<engine::Component> parentBehav;
  // Renderer (by instance id) -> its swap record; none after a destroying clear.
  std::optional<std::map<int, std::shared_ptr<XRenderMatsInfo>>> mgrRenders;

  // Nothing without a list or a renderer.
  void SetRenderNewMats(engine::Renderer* render, const std::shared_ptr<XRenderMatsInfo::MaterialList>& matNewList);
  // That renderer's remembered materials back (when it has a record), or every renderer's.
  void RecoverRenderMats(engine::Renderer* render = nullptr);
  std::shared_ptr<XRenderMatsInfo> FindRenderMatsInfo(engine::Renderer* render) const;
  engine::Material* FindRenderNewMat(engine::Renderer* render, const std::string& matName) const;
  // Destroys every replacement material and forgets every renderer (without restoring them);
  // bDestroy also drops the registry itself.
  void ClearRenderMatsMgr(bool bDestroy = false);
};
