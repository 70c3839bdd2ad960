/*
 * Lays a text out into records and shares its visible characters among child objects, one per
 * extra font. Setters mark the text dirty and the next LateUpdate lays it out once, however many
 * changes came before. Writing font, rectSize or a member of style directly marks nothing, so such
 * a change needs its own ForceMeshUpdate call.
 */
#include "engine/SdfWorldText.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

MeshRenderer* SdfSubMesh::renderer() const {
  return gameObject() ? gameObject()->GetComponent<MeshRenderer>() : nullptr;
}

MeshRenderer* SdfWorldText::meshRenderer() const {
  return gameObject() ? gameObject()->GetComponent<MeshRenderer>() : nullptr;
}

void SdfWorldText::Awake() {
  if (!meshRenderer()) gameObject()->AddComponent<MeshRenderer>();
}

void SdfWorldText::LateUpdate() {
  if (mDirty) ForceMeshUpdate();
}

void SdfWorldText::ForceMeshUpdate() {
  mDirty = false;
  LayOutText(mText, font, style, rectSize, mInfo);
  // One sub-mesh per extra font, made on first need and kept (inactive) when unused.
  const std::size_t needed = mInfo.subMeshFonts.size();
  for (std::size_t k = mSubMeshes.size(); k < needed; ++k) {
    GameObject* go = GameObject::Create("SubMesh " + std::to_string(k));
    go->transform()->SetParent(transform(), false);
    go->set_layer(gameObject()->layer());
    go->AddComponent<MeshRenderer>();
    mSubMeshes.emplace_back(go->AddComponent<SdfSubMesh>());
  }
  for (std::size_t k = 0; k < mSubMeshes.size(); ++k) {
    SdfSubMesh* sub = mSubMeshes[k].Get();
    // An empty slot is passed over but kept, so index k still matches subMeshFonts[k].
    if (!sub) continue;
    const bool used = k < needed;
    sub->fontAsset = used ? mInfo.subMeshFonts[k] : nullptr;
    sub->quadCount = 0;
    // Characters number sub-meshes from 1: child 0 counts those marked 1, and a character marked 0
    // is counted by no child.
    for (int i = 0; i < mInfo.characterCount; ++i) {
      const SdfCharacterInfo& c = mInfo.characterInfo[i];
      if (c.isVisible && c.subMesh == static_cast<int>(k) + 1) ++sub->quadCount;
    }
    if (MeshRenderer* r = sub->renderer(); r && sub->fontAsset && sub->fontAsset->material)
      r->set_sharedMaterial(sub->fontAsset->material);
    sub->gameObject()->SetActive(used);
  }
}

// Leaves the text's own renderer alone, and works apart from the active state ForceMeshUpdate
// sets.
void SdfWorldText::SetActiveSubMeshes(bool state) {
  for (const auto& s : mSubMeshes)
    if (SdfSubMesh* sub = s.Get()) {
      sub->set_enabled(state);
      if (MeshRenderer* r = sub->renderer()) r->set_enabled(state);
    }
}

}  // namespace engine
