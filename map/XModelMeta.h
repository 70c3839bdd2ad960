#pragma once
// XModelMeta: the small record on a character's root object: its animator group roots, the
// paths of its animator groups by group key, and the clip last asked for. The scripts read and
// write the fields; the component itself only keeps the two group lists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class XModelMeta : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::GameObject> groupMainRoot;
  engine::Ref<engine::GameObject> groupMainBodyRoot;
  std::vector<int32_t> animGroupKeyList;
  std::vector<std::string> animGroupPathList;  // parallel to the keys
  int32_t runtimeAnimId = 0;
  int32_t runtimeAnimGroupId = -1;
  engine::Ref<engine::RuntimeAnimatorController> runtimeAnimCtrl;

  void Clear();
  void AddAnimGroup(int32_t key, std::string path);
  // The path of the first entry with the key; none when no entry with a path has it.
  std::optional<std::string> FindAnimGroup(int32_t key) const;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};
