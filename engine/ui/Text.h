#pragma once
// The UI text component: a maskable graphic showing its text at a font size. Without a font
// renderer it lays its characters (UTF-8 code points) out on one line, each an em wide from the
// rectangle's left edge, and draws one quad per character that is not white space.

#include <memory>
#include <string>

#include "engine/ui/MaskableGraphic.h"

namespace engine {

class Text : public MaskableGraphic {
 public:
  const std::string& text() const { return mText; }
  void set_text(std::string text);
  int fontSize() const { return mFontSize; }
  void set_fontSize(int size);

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  std::string mText;
  int mFontSize = 14;
};

}  // namespace engine
