#pragma once
// The text renderer's UI text: a maskable graphic laid out by the immediate layout (SdfTextLayout)
// in the box of its rectangle. Characters of its own font are drawn in its own mesh; each extra
// font the text needs gets a sub-mesh child, a graphic of its own, drawing that font's quads. A
// changed text is laid out as the canvases are about to render (so its sub-meshes rebuild in
// the same pass), or at once through ForceMeshUpdate. As a layout
// element (priority 0) it prefers the size of its last layout. Only quads are made, no glyphs.

#include <memory>
#include <string>
#include <vector>

#include "engine/SdfTextLayout.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

// One extra font's part of a UI text, on a child object of the text.
class SdfSubMeshUI : public MaskableGraphic {
 public:
  std::shared_ptr<SdfFontAsset> fontAsset;
  // Quads (bottom-left, top-right) in the text's local space.
  std::vector<std::pair<Vector2, Vector2>> quads;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
};

class SdfUIText : public MaskableGraphic, public ILayoutElement {
 public:
  const std::string& text() const { return mText; }
  void set_text(std::string text);
  const std::shared_ptr<SdfFontAsset>& font() const { return mFont; }
  void set_font(std::shared_ptr<SdfFontAsset> font);

  const SdfTextStyle& style() const { return mStyle; }
  // Changes the style (one call may change several fields); marks the layout.
  void set_style(const SdfTextStyle& style);
  float fontSize() const { return mStyle.fontSize; }
  void set_fontSize(float v);
  float characterSpacing() const { return mStyle.characterSpacing; }
  void set_characterSpacing(float v);
  float wordSpacing() const { return mStyle.wordSpacing; }
  void set_wordSpacing(float v);
  int fontStyle() const { return mStyle.fontStyle; }
  void set_fontStyle(int v);
  TextOverflowModes overflowMode() const { return mStyle.overflowMode; }
  void set_overflowMode(TextOverflowModes m);

  // Lays the text out now (in its rectangle's box) and refreshes the sub-meshes.
  void ForceMeshUpdate();
  const SdfTextInfo& textInfo() const { return mInfo; }
  const std::vector<Ref<SdfSubMeshUI>>& subTextObjects() const { return mSubMeshes; }
  // Switches the sub-meshes.
  virtual void SetActiveSubMeshes(bool state);

  // Lay out first when the text changed since the last layout.
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return 0; }
  float preferredWidth() const override { return mInfo.preferredSize.x; }
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override { return mInfo.preferredSize.y; }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  // A text made without a font takes the settings' default font.
  void Awake() override;
  void OnEnable() override;
  // A copy keeps the text, font and style (its layout is made afresh).
  std::shared_ptr<Component> Clone() const override;
  void CopyTextState(SdfUIText& to) const;

 private:
  void QueueLayout();
  static void LayOutPending();
  void MarkChanged();
  // The layout and the sub-meshes, without marking its own mesh (it may be filling it).
  void LayOut();
  // The top-left corner of the box, where the layout's origin sits.
  Vector2 Origin() const;

  std::string mText;
  std::shared_ptr<SdfFontAsset> mFont;
  SdfTextStyle mStyle;
  bool mLayoutDirty = true;
  bool mLayoutQueued = false;
  SdfTextInfo mInfo;
  std::vector<Ref<SdfSubMeshUI>> mSubMeshes;
};

}  // namespace engine
