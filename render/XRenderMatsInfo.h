#pragma once
// XRenderMatsInfo: one renderer whose shared materials were swapped: the materials from before
// the first swap, the replacement list now on it (owned: clearing destroys them) and where each
// replacement name first occurs. XRenderMatsMgr keeps one per swapped renderer.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

class XRenderMatsInfo {
 public:
  using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

  explicit XRenderMatsInfo(engine::Renderer* render);

  engine::Ref<engine::Renderer> matRender;
  std::optional<MaterialList> matOlds;
  std::shared_ptr<MaterialList> matNews;
  std::optional<std::map<std::string, int32_t>> matNameIndexDict;

  // Remembers the renderer's materials before the first swap, adopts the list (an earlier one is
  // dropped without destroying its materials), indexes it by name (nulls skipped, first
  // position of a name kept) and puts it on the renderer.
  void SetRenderNewMats(const std::shared_ptr<MaterialList>& matNewList);
  // Puts the remembered materials back while the renderer and its object exist.
  void RecoverRenderMats();
  // The first replacement of that name, or null.
  engine::Material* FindRenderNewMat(const std::string& matName) const;
  // Drops the name table, destroys every replacement material, drops the list and forgets the
  // remembered materials and the renderer.
  void DestryRenderMatsInfo();
};
