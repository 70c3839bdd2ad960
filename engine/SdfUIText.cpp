/*
 * Connects a text component to the layout function and turns the resulting records into quads. A
 * change marks the layout dirty and, while the component is active, queues it in a list shared by
 * all texts, which is worked through when the canvases are about to render. A layout request or
 * mesh build arriving earlier runs the layout itself, and the dirty flag keeps the queue from
 * repeating it. The text's mesh takes the quads of sub-mesh 0, and child objects take those of the
 * extra fonts.
 */
#include "engine/SdfUIText.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SdfTextAssets.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

namespace {
std::vector<Ref<SdfUIText>>& Pending() {
  static std::vector<Ref<SdfUIText>> texts;
  return texts;
}
}  // namespace

void SdfUIText::QueueLayout() {
  // One queue entry per text, however many changes arrive before the next render.
  if (mLayoutQueued) return;
  mLayoutQueued = true;
  Pending().emplace_back(this);
  auto handler = Event<>::Handler::Function(&SdfUIText::LayOutPending);
  // The key check keeps the shared handler from being added again for each queued text.
  if (!Canvas::willRenderCanvases().Contains(handler.key())) Canvas::willRenderCanvases().Add(handler);
}

void SdfUIText::LayOutPending() {
  std::vector<Ref<SdfUIText>> texts;
  // Swapping first keeps the loop's list stable: a text queued during these layouts goes into the
  // emptied list and waits for the next run.
  texts.swap(Pending());
  for (const Ref<SdfUIText>& ref : texts)
    if (SdfUIText* t = ref.Get()) {
      // Cleared even for an inactive text, which is skipped but stays dirty, so OnEnable can queue
      // it again.
      t->mLayoutQueued = false;
      if (t->mLayoutDirty && t->IsActive()) t->ForceMeshUpdate();
    }
}

void SdfSubMeshUI::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  for (const auto& [lo, hi] : quads) vh.AddQuad(lo, hi, color(), {0, 0}, {1, 1});
}

void SdfUIText::MarkChanged() {
  mLayoutDirty = true;
  SetVerticesDirty();
  // An inactive text only remembers that it is dirty; OnEnable queues the layout later.
  if (!IsActive()) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
  QueueLayout();
}

void SdfUIText::Awake() {
  MaskableGraphic::Awake();
  const auto& settings = SdfTextSettings::instance();
  if (settings && !mFont) mFont = settings->defaultFontAsset;
}

std::shared_ptr<Component> SdfUIText::Clone() const {
  auto c = std::make_shared<SdfUIText>();
  CopyTextState(*c);
  return c;
}

// The layout result and sub-mesh list are left out, so a copy starts dirty and makes its own
// children instead of sharing these.
void SdfUIText::CopyTextState(SdfUIText& to) const {
  CopyGraphicState(to);
  to.mText = mText;
  to.mFont = mFont;
  to.mStyle = mStyle;
}

void SdfUIText::OnEnable() {
  MaskableGraphic::OnEnable();
  if (mLayoutDirty) QueueLayout();
}

void SdfUIText::set_text(std::string text) {
  if (mText == text) return;
  mText = std::move(text);
  MarkChanged();
}

void SdfUIText::set_font(std::shared_ptr<SdfFontAsset> font) {
  mFont = std::move(font);
  MarkChanged();
}

void SdfUIText::set_style(const SdfTextStyle& style) {
  mStyle = style;
  MarkChanged();
}
void SdfUIText::set_fontSize(float v) { mStyle.fontSize = v, MarkChanged(); }
void SdfUIText::set_characterSpacing(float v) { mStyle.characterSpacing = v, MarkChanged(); }
void SdfUIText::set_wordSpacing(float v) { mStyle.wordSpacing = v, MarkChanged(); }
void SdfUIText::set_fontStyle(int v) { mStyle.fontStyle = v, MarkChanged(); }
void SdfUIText::set_overflowMode(TextOverflowModes m) { mStyle.overflowMode = m, MarkChanged(); }

// Layout y runs down from 0, so the origin is the rectangle's top edge. A rectangle at (-50, -20)
// sized 100 by 40 gives (-50, 20).
Vector2 SdfUIText::Origin() const {
  const Rect r = GetPixelAdjustedRect();
  return {r.x, r.y + r.height};
}

void SdfUIText::CalculateLayoutInputHorizontal() {
  // One layout yields both preferred width and height, which is why the vertical step has nothing
  // to do.
  if (mLayoutDirty) ForceMeshUpdate();
}

void SdfUIText::ForceMeshUpdate() {
  LayOut();
  SetVerticesDirty();
}

void SdfUIText::LayOut() {
  mLayoutDirty = false;
  const Rect r = GetPixelAdjustedRect();
  LayOutText(mText, mFont, mStyle, {r.width, r.height}, mInfo);
  // One sub-mesh per extra font, made on first need and kept (inactive) when unused.
  const std::size_t needed = mInfo.subMeshFonts.size();
  // Children are reused by position: child k serves whichever extra font is k-th in the current
  // layout, so its font, quads and material are refreshed below each time.
  for (std::size_t k = mSubMeshes.size(); k < needed; ++k) {
    GameObject* go = GameObject::Create("SubMeshUI " + std::to_string(k));
    RectTransform* rt = RectTransform::Require(go);
    go->transform()->SetParent(transform(), false);
    go->set_layer(gameObject()->layer());
    // Stretched over the text, so the text's local quads are the sub-mesh's too.
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    rt->set_sizeDelta({0, 0});
    rt->set_anchoredPosition({0, 0});
    auto* sub = go->AddComponent<SdfSubMeshUI>();
    sub->set_raycastTarget(false);
    mSubMeshes.emplace_back(sub);
  }
  const Vector2 o = Origin();
  for (std::size_t k = 0; k < mSubMeshes.size(); ++k) {
    SdfSubMeshUI* sub = mSubMeshes[k].Get();
    if (!sub) continue;
    const bool used = k < needed;
    sub->fontAsset = used ? mInfo.subMeshFonts[k] : nullptr;
    sub->quads.clear();
    for (int i = 0; i < mInfo.characterCount; ++i) {
      const SdfCharacterInfo& c = mInfo.characterInfo[i];
      // Sub-mesh numbers start at 1 for extra fonts, so child 0 collects the characters marked 1.
      if (c.isVisible && c.subMesh == static_cast<int>(k) + 1)
        sub->quads.emplace_back(c.bottomLeft + o, c.topRight + o);
    }
    sub->set_color(color());
    if (sub->fontAsset && sub->fontAsset->material) sub->set_material(sub->fontAsset->material);
    sub->SetVerticesDirty();
    sub->gameObject()->SetActive(used);
  }
}

void SdfUIText::OnPopulateMesh(VertexHelper& vh) {
  // The mesh may be built before the queued layout has run; laying out here keeps it from drawing
  // quads of the previous text.
  if (mLayoutDirty) LayOut();
  vh.Clear();
  const Vector2 o = Origin();
  for (int i = 0; i < mInfo.characterCount; ++i) {
    const SdfCharacterInfo& c = mInfo.characterInfo[i];
    if (c.isVisible && c.subMesh == 0) vh.AddQuad(c.bottomLeft + o, c.topRight + o, color(), {0, 0}, {1, 1});
  }
}

void SdfUIText::SetActiveSubMeshes(bool state) {
  // This toggles the component, while LayOut toggles the child object's active state, so a later
  // layout does not undo it on existing children.
  for (const auto& s : mSubMeshes)
    if (SdfSubMeshUI* sub = s.Get()) sub->set_enabled(state);
}

}  // namespace engine
