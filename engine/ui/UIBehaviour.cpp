/*
 * Passes parent, size and canvas changes on to the virtual handlers of UI behaviours. A behaviour
 * that has not awoken hears none of them.
 */
#include "engine/ui/UIBehaviour.h"

#include <vector>

#include "engine/Exceptions.h"
#include "engine/GameObject.h"

namespace engine {

void UIBehaviour::EngineParentChanged(bool before) {
  // The object must be active but the behaviour need not be enabled, so handlers can run on a
  // disabled one.
  if (!gameObject() || !gameObject()->activeInHierarchy() || !awoken()) return;
  if (before) {
    ENGINE_CONTAIN(OnBeforeTransformParentChanged());
  } else {
    ENGINE_CONTAIN(OnTransformParentChanged());
  }
}

void UIBehaviour::EngineRectDimensionsChanged() {
  if (!gameObject() || !gameObject()->activeInHierarchy() || !awoken()) return;
  ENGINE_CONTAIN(OnRectTransformDimensionsChange());
}

void UIBehaviour::NotifyCanvasHierarchyChanged(GameObject* root) {
  if (!IsAlive(root) || !root->activeInHierarchy()) return;
  // Every handler may destroy anything: the list is held as handles before the first call.
  std::vector<Ref<UIBehaviour>> heard;
  for (UIBehaviour* b : root->GetComponentsInChildren<UIBehaviour>(false)) heard.emplace_back(b);
  for (const auto& ref : heard) {
    // Looked up again just before its call, since an earlier handler may have destroyed it.
    if (UIBehaviour* live = ref.Get(); live && live->awoken()) ENGINE_CONTAIN(live->OnCanvasHierarchyChanged());
  }
}

}  // namespace engine
