/*
 * Measures and draws text as a row of em-wide cells, one for each UTF-8 code point. A change of
 * text or size marks the mesh dirty and, while active, asks for a new layout.
 */
#include "engine/ui/Text.h"

#include "engine/ui/LayoutRebuilder.h"

namespace engine {

void Text::set_text(std::string text) {
  if (mText == text) return;
  mText = std::move(text);
  SetVerticesDirty();
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Text::set_fontSize(int size) {
  if (mFontSize == size) return;
  mFontSize = size;
  SetVerticesDirty();
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

float Text::preferredWidth() const {
  std::size_t codePoints = 0;
  // Bytes of the form 10xxxxxx continue a code point and are not counted: "é" is C3 A9, so it
  // counts once and takes 14 at size 14.
  for (unsigned char c : mText) codePoints += (c & 0xC0) != 0x80;
  return static_cast<float>(codePoints) * static_cast<float>(mFontSize);
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  const float em = static_cast<float>(mFontSize);
  const float top = r.y + r.height;
  float x = r.x;
  for (std::size_t i = 0; i < mText.size();) {
    const auto lead = static_cast<unsigned char>(mText[i]);
    // The lead byte gives the length: C3 is below E0, so 2 bytes.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const bool space = n == 1 && (lead == ' ' || lead == '\t' || lead == '\n' || lead == '\r');
    if (!space) vh.AddQuad({x, top - em}, {x + em, top}, color(), {0, 0}, {1, 1});
    // White space advances too, line breaks included, which keeps the row as wide as
    // preferredWidth says.
    x += em;
    i += n;
  }
}

std::shared_ptr<Component> Text::Clone() const {
  auto c = std::make_shared<Text>();
  CopyGraphicState(*c);
  c->set_maskable(maskable());
  c->mText = mText;
  c->mFont = mFont;
  c->mFontSize = mFontSize;
  return c;
}

}  // namespace engine
