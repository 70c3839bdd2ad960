/*
 * Queues objects in listGos and hands them in batches to the combiner, which Awake links to this
 * object's renderer.
 */
#include "render/XSkinnedCombine.h"

#include "engine/GameObject.h"

void XSkinnedCombine::Awake() {
  skinnedrender = GetComponent<engine::SkinnedMeshRenderer>();
  simple->SetSkinnedRender(skinnedrender.Get());
}

void XSkinnedCombine::OnDestroy() { simple->Dispose(); }

void XSkinnedCombine::ApplyAddGameObject() {
  if (listGos.empty()) return;
  simple->ModifyCombineSkinned(&listGos, nullptr);
  // Adds and removals share this queue, so it is emptied before the next batch.
  listGos.clear();
}

void XSkinnedCombine::ApplyRemoveGameObject() {
  if (listGos.empty()) return;
  simple->ModifyCombineSkinned(nullptr, &listGos);
  listGos.clear();
}

void XSkinnedCombine::CombineChild() {
  engine::Transform* self = transform();
  if (!self || self->childCount() == 0) return;
  for (int i = 0; i < self->childCount(); ++i) {
    engine::GameObject* child = self->GetChild(i)->gameObject();
    // Only renderers that are switched on and on active objects count.
    for (engine::SkinnedMeshRenderer* r : child->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
      if (r->enabled()) {
        AddTmpGameObject(r->gameObject());
        // One object per direct child is enough: a child with three enabled renderers queues the
        // first.
        break;
      }
    }
  }
  // Objects queued before this call join the batch. Apply runs even if nothing was queued.
  ApplyAddGameObject();
  Apply();
}
