/*
 * Styles a world-space text, measures it and steers the renderers of its sub-meshes. Awake applies
 * the style after the base class has done its own setup. The visibility callbacks share one lazily
 * filled sub-mesh list, which UpdateSupMeshLayer sorts when it collects it.
 */
#include "ui/XSceneText.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "foundation/XEngineConst.h"

void XSceneText::Awake() {
  SdfWorldText::Awake();
  set_characterSpacing(XEngineConst::TextCharacterSpacing);
  set_wordSpacing(XEngineConst::TextWordSpacing);
  const int bold = static_cast<int>(engine::FontStyles::Bold);
  // Just the Bold bit changes; the other style flags stay as they were.
  set_fontStyle(XEngineConst::TextBold ? (fontStyle() | bold) : (fontStyle() & ~bold));
}

float XSceneText::SetUIText(const std::string& strText, bool bForceRebuild, bool bHorizontal) {
  set_text(strText);
  if (!bForceRebuild) return 0;
  ForceMeshUpdate();
  uiTextWidth = preferredWidth();
  uiTextHeight = preferredHeight();
  return bHorizontal ? uiTextWidth : uiTextHeight;
}

void XSceneText::ForceRebuildLayout() {
  if (gameObject()->GetComponent<engine::ContentSizeFitter>()) ForceMeshUpdate();
}

engine::MeshRenderer* XSceneText::TextMeshRender() {
  if (!_textMeshRender) _textMeshRender = meshRenderer();
  return _textMeshRender.Get();
}

void XSceneText::EnableTextMeshRender(bool b) {
  engine::MeshRenderer* r = TextMeshRender();
  if (r && r->enabled() != b) r->set_enabled(b);
}

void XSceneText::UpdateSupMeshLayer() {
  // An empty search result does not count as known, so sub-meshes made later are still picked up.
  if (mChildMeshKnown && !childMesh.empty()) return;
  if (transform()->childCount() == 0) return;
  engine::MeshRenderer* main = TextMeshRender();
  if (!main) return;
  childMesh.clear();
  for (engine::SdfSubMesh* sub : gameObject()->GetComponentsInChildren<engine::SdfSubMesh>())
    childMesh.emplace_back(sub);
  mChildMeshKnown = true;
  int k = 0;
  for (const auto& s : childMesh) {
    engine::MeshRenderer* r = s ? s->renderer() : nullptr;
    if (!r) continue;
    r->set_sortingLayerName(main->sortingLayerName());
    // With the main renderer at order 10 the sub-meshes get 15, 16, 17; entries without a renderer
    // use up no number.
    r->set_sortingOrder(main->sortingOrder() + 5 + k++);
  }
}

void XSceneText::SwitchSubRenderers(bool on) {
  for (const auto& s : childMesh)
    if (engine::MeshRenderer* r = s ? s->renderer() : nullptr) r->set_enabled(on);
}

void XSceneText::OnBecameVisible() {
  // Collecting comes first so that the switch below reaches sub-meshes found in this very call.
  UpdateSupMeshLayer();
  if (isBecameInvisible) SwitchSubRenderers(true);
}

void XSceneText::OnBecameInvisible() {
  if (isBecameInvisible) SwitchSubRenderers(false);
}
