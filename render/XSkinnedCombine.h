#pragma once
// XSkinnedCombine: the component that owns one skinned mesh combiner for the skinned mesh
// renderer on its own object, gathers objects to add or remove and applies the result.

#include <memory>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "render/XSkinnedCombineSimple.h"

class XSkinnedCombine : public engine::MonoBehaviour {
 public:
  std::shared_ptr<XSkinnedCombineSimple> simple = std::make_shared<XSkinnedCombineSimple>();
  engine::Ref<engine::SkinnedMeshRenderer> skinnedrender;
  std::vector<engine::GameObject*> listGos;

  void AddTmpGameObject(engine::GameObject* go) { listGos.push_back(go); }
  void AddTmpGameObject(engine::SkinnedMeshRenderer* renderer) {
    listGos.push_back(renderer ? renderer->gameObject() : nullptr);
  }
  void ApplyAddGameObject();
  void ApplyRemoveGameObject();
  bool AddCombineSkinned(const std::vector<engine::GameObject*>* gos) { return simple->DoModifyCombine(gos, nullptr, true); }
  bool RemoveCombineSkinned(const std::vector<engine::GameObject*>* gos) {
    return simple->DoModifyCombine(nullptr, gos, true);
  }
  bool ModifyCombineSkinned(const std::vector<engine::GameObject*>* addGos,
                            const std::vector<engine::GameObject*>* delGos) {
    return simple->DoModifyCombine(addGos, delGos, true);
  }
  void Apply() { simple->Apply(); }
  void Clear() { simple->Reset(); }
  // Adds, for every direct child in order, the object of the first active skinned mesh renderer
  // in that child or below (a child with none adds nothing), then applies; nothing without
  // children.
  void CombineChild();

  void Awake() override;
  void OnDestroy() override;
};
