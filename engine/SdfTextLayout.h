#pragma once
// The text renderer's immediate layout: characters found in a font, its fallback table or the
// settings' global list, advanced by size and spacing, wrapped at the width and laid out line by
// line down the height. Characters on a line below the height are hidden unless the text
// overflows freely. Each character gets a record (code point, visibility, the sub-mesh of its
// font and its quad); the record array is longer than the text, and the records past it hold
// the code 0 and are hidden, as the renderer's own arrays do. No glyph pixels are made.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/SdfTextAssets.h"
#include "engine/Vector.h"

namespace engine {

enum class TextAlignmentOptions { Left = 0, Center = 1, Right = 2 };
enum class TextOverflowModes {
  Overflow = 0,
  Ellipsis = 1,
  Masking = 2,
  Truncate = 3,
  ScrollRect = 4,
  Page = 5
};
enum class FontStyles { Normal = 0, Bold = 1, Italic = 2 };

struct SdfTextStyle {
  float fontSize = 36;
  float characterSpacing = 0;  // in hundredths of the font size, after every character
  float wordSpacing = 0;       // in hundredths of the font size, after every space
  int fontStyle = 0;           // FontStyles bits
  TextAlignmentOptions alignment = TextAlignmentOptions::Left;
  bool enableWordWrapping = true;
  TextOverflowModes overflowMode = TextOverflowModes::Overflow;
};

struct SdfCharacterInfo {
  std::uint32_t character = 0;
  bool isVisible = false;
  int lineNumber = 0;
  int subMesh = 0;  // 0: the text's own font; k: the k-th extra font used
  Vector2 bottomLeft, topRight;
};

struct SdfTextInfo {
  int characterCount = 0;
  int lineCount = 0;
  std::vector<SdfCharacterInfo> characterInfo;              // longer than characterCount
  std::vector<std::shared_ptr<SdfFontAsset>> subMeshFonts;  // the extra fonts, by sub-mesh - 1
  Vector2 preferredSize;                                    // widest line, and all lines' height
};

// Bold widens every advance by this share of the font size.
inline constexpr float kBoldSpacing = 0.07f;

// Lays out `text` in a box of `size` (a width of 0 or less does not wrap).
void LayOutText(std::string_view text, const std::shared_ptr<SdfFontAsset>& font, const SdfTextStyle& style,
                Vector2 size, SdfTextInfo& info);

}  // namespace engine
