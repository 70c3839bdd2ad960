#pragma once
// The UI text component: a maskable graphic showing its text at a font size. Without a font
// renderer it lays its characters (UTF-8 code points) out on one line, each an em wide from the
// rectangle's left edge, and draws one quad per character that is not white space. As a layout
// element (priority 0) it prefers that line's size: an em per character by one em.

#include <memory>
#include <string>

#include "engine/Font.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

class Text : public MaskableGraphic, public ILayoutElement {
 public:
  const std::string& text() const { return mText; }
  void set_text(std::string text);
  const std::shared_ptr<Font>& font() const { return mFont; }
  void set_font(std::shared_ptr<Font> font) { mFont = std::move(font), SetMaterialDirty(); }
  int fontSize() const { return mFontSize; }
  void set_fontSize(int size);

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override { return static_cast<float>(mFontSize); }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  std::string mText;
  std::shared_ptr<Font> mFont;
  int mFontSize = 14;
};

}  // namespace engine
