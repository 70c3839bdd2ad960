/*
 * Turns a UTF-8 string into positioned character records for one text box. The text is decoded,
 * each code point gets a font and an advance, a second pass breaks lines and records their widths,
 * and a last pass applies alignment and clipping. The widths must be final before that last pass,
 * since centring and right alignment depend on them. Coordinates start at the top-left of the box,
 * with y going negative down the lines.
 */
#include "engine/SdfTextLayout.h"

#include <algorithm>

namespace engine {

namespace {

// UTF-8 to code points; a malformed byte is one U+FFFD.
std::vector<std::uint32_t> Decode(std::string_view s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80             ? 1
                      : (c & 0xE0) == 0xC0 ? 2
                      : (c & 0xF0) == 0xE0 ? 3
                      : (c & 0xF8) == 0xF0 ? 4
                                           : 0;
    // The lead byte keeps only its payload bits; each continuation byte then adds six more.
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point allowed per length, which rejects overlong forms. The bytes C0 80 decode
    // to 0, below 0x80, so they are refused; decoding resumes one byte later and the pair yields
    // two U+FFFD.
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? len : 1;
  }
  return out;
}

struct Found {
  const SdfFontAsset* font = nullptr;
  std::shared_ptr<SdfFontAsset> shared;
};

// The font holding `code`: the text's own, its fallback table, then the settings' list.
Found FindFont(const std::shared_ptr<SdfFontAsset>& font, std::uint32_t code) {
  if (!font) return {};
  if (font->HasCharacter(code)) return {font.get(), font};
  // Looks only at the listed fonts themselves; their own fallback tables are not followed.
  auto search = [code](const std::shared_ptr<SdfFontList>& list) -> Found {
    if (!list) return {};
    for (const auto& f : *list)
      if (f && f->HasCharacter(code)) return {f.get(), f};
    return {};
  };
  if (Found f = search(font->fallbackFontAssetTable); f.font) return f;
  if (const auto& settings = SdfTextSettings::instance())
    if (Found f = search(settings->fallbackFontAssets); f.font) return f;
  return {};
}

}  // namespace

void LayOutText(std::string_view text, const std::shared_ptr<SdfFontAsset>& font, const SdfTextStyle& style,
                Vector2 size, SdfTextInfo& info) {
  const std::vector<std::uint32_t> codes = Decode(text);
  const int n = static_cast<int>(codes.size());
  info.characterCount = n;
  info.subMeshFonts.clear();
  // Longer than the text, so a walk over the records always meets a hidden 0 past its end.
  std::size_t capacity = std::max<std::size_t>(info.characterInfo.size(), 8);
  while (capacity <= codes.size()) capacity *= 2;
  // Every record is reset, and the array never shrinks between layouts. A text of 8 code points
  // with 8 records grows to 16, keeping a zero record after the text.
  info.characterInfo.assign(capacity, SdfCharacterInfo{});

  const float em = style.fontSize;
  const float scale = font ? em / font->metrics.pointSize : 0;
  const float lineHeight = font ? font->metrics.lineHeight * scale : 0;
  // At font size 40, a spacing of 5 adds 2 units and bold adds 2.8, so each character found in a
  // font gains 4.8.
  const float extra = style.characterSpacing * em / 100 + ((style.fontStyle & 1) ? kBoldSpacing * em : 0);
  const bool wrap = style.enableWordWrapping && size.x > 0;

  // Advances first, then line breaks: at the width, back to the last space of the line.
  std::vector<float> advance(n, 0);
  for (int i = 0; i < n; ++i) {
    SdfCharacterInfo& rec = info.characterInfo[i];
    rec.character = codes[i];
    if (codes[i] == '\n') continue;
    Found f = FindFont(font, codes[i]);
    if (!f.font) continue;  // missing everywhere: takes no room
    if (f.font != font.get()) {
      auto it = std::find(info.subMeshFonts.begin(), info.subMeshFonts.end(), f.shared);
      // The index is taken before push_back, which may invalidate the iterator. The first extra
      // font gets 1, because 0 means the text's own font.
      rec.subMesh = static_cast<int>(it - info.subMeshFonts.begin()) + 1;
      if (it == info.subMeshFonts.end()) info.subMeshFonts.push_back(f.shared);
    }
    // Each font is scaled by its own point size, so fallback fonts made at another size still
    // match. The lookup cannot throw, since FindFont returns only fonts that have the code.
    advance[i] = f.font->metrics.advances.at(codes[i]) * (em / f.font->metrics.pointSize) + extra;
    if (codes[i] == ' ') advance[i] += style.wordSpacing * em / 100;
    rec.isVisible = codes[i] != ' ' && codes[i] != '\t';
  }

  std::vector<int> lineOf(n, 0);
  std::vector<float> xOf(n, 0);
  std::vector<float> lineWidth(1, 0);
  int line = 0, lineStart = 0, lastSpace = -1;
  float x = 0;
  for (int i = 0; i < n; ++i) {
    if (codes[i] == '\n') {
      lineOf[i] = line, xOf[i] = x;
      lineWidth[line] = x;
      ++line, lineWidth.push_back(0), x = 0, lineStart = i + 1, lastSpace = -1;
      continue;
    }
    // Requiring i > lineStart leaves at least one character on a line, however narrow the box.
    // Spaces never cause a break; they may hang past the edge.
    if (wrap && i > lineStart && codes[i] != ' ' && x + advance[i] > size.x) {
      // Break after the last space of the line, or before this character.
      const int from = lastSpace >= lineStart ? lastSpace + 1 : i;
      float widthBefore = from > lineStart ? xOf[from - 1] + advance[from - 1] : 0;
      // With width 50 and every advance 10, "aaa bbb" overflows at the second b. The first line
      // gets width 30, where the space begins, and the first b moves to the next line.
      if (lastSpace >= lineStart) widthBefore = xOf[lastSpace];  // the space itself hangs
      lineWidth[line] = widthBefore;
      ++line, lineWidth.push_back(0), lineStart = from, lastSpace = -1;
      x = 0;
      // Characters already placed after the space are laid again from x = 0 on the new line.
      for (int k = from; k < i; ++k) lineOf[k] = line, xOf[k] = x, x += advance[k];
    }
    if (codes[i] == ' ') lastSpace = i;
    lineOf[i] = line, xOf[i] = x;
    x += advance[i];
    // A space leaves the width as it was, so spaces ending the text do not shift its last line.
    lineWidth[line] = codes[i] == ' ' ? lineWidth[line] : x;
  }
  // A final newline opens one more, empty line, so "a\n" counts 2 lines; an empty text counts 0.
  info.lineCount = n ? line + 1 : 0;

  float widest = 0;
  for (float w : lineWidth) widest = std::max(widest, w);
  info.preferredSize = {widest, lineHeight * info.lineCount};

  // All modes but Overflow are treated alike here. With height 100 and line height 40, two lines
  // fit and the third, ending at 120, is hidden.
  const bool clipped = style.overflowMode != TextOverflowModes::Overflow && size.y > 0;
  for (int i = 0; i < n; ++i) {
    SdfCharacterInfo& rec = info.characterInfo[i];
    rec.lineNumber = lineOf[i];
    // Without a box width, lines align against the widest one. In a box of 100, a line of 60
    // shifts by 20 when centred and by 40 when right-aligned.
    const float boxWidth = size.x > 0 ? size.x : widest;
    const float w = lineWidth[lineOf[i]];
    const float shift = style.alignment == TextAlignmentOptions::Center  ? (boxWidth - w) / 2
                        : style.alignment == TextAlignmentOptions::Right ? boxWidth - w
                                                                         : 0;
    const float top = -lineHeight * lineOf[i];
    rec.bottomLeft = {xOf[i] + shift, top - lineHeight};
    rec.topRight = {xOf[i] + shift + advance[i], top};
    // A line that does not fit in the height is hidden.
    if (clipped && lineHeight * (lineOf[i] + 1) > size.y + 1e-4f) rec.isVisible = false;
  }
}

}  // namespace engine
