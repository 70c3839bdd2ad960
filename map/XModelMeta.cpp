/*
 * Keeps group keys and paths as two parallel lists that grow and clear together, and finds a path
 * by scanning for the first matching key, so an earlier entry hides a later duplicate.
 */
#include "map/XModelMeta.h"

void XModelMeta::Clear() {
  animGroupKeyList.clear();
  animGroupPathList.clear();
}

void XModelMeta::AddAnimGroup(int32_t key, std::string path) {
  animGroupKeyList.push_back(key);
  animGroupPathList.push_back(std::move(path));
}

std::optional<std::string> XModelMeta::FindAnimGroup(int32_t key) const {
  // Scripts may set the two lists to different lengths.
  for (std::size_t i = 0; i < animGroupKeyList.size() && i < animGroupPathList.size(); ++i)
    if (animGroupKeyList[i] == key) return animGroupPathList[i];
  return std::nullopt;
}

std::shared_ptr<engine::Component> XModelMeta::Clone() const {
  auto copy = std::make_shared<XModelMeta>();
  copy->groupMainRoot = groupMainRoot;
  copy->groupMainBodyRoot = groupMainBodyRoot;
  copy->animGroupKeyList = animGroupKeyList;
  copy->animGroupPathList = animGroupPathList;
  copy->runtimeAnimId = runtimeAnimId;
  copy->runtimeAnimGroupId = runtimeAnimGroupId;
  copy->runtimeAnimCtrl = runtimeAnimCtrl;
  return copy;
}

void XModelMeta::RemapReferences(const engine::ObjectRemap& map) {
  // Clone copies these two references as they stand, still naming the source's objects; passing
  // them through the map is what can point them elsewhere.
  groupMainRoot = map.Remap(groupMainRoot);
  groupMainBodyRoot = map.Remap(groupMainBodyRoot);
}
