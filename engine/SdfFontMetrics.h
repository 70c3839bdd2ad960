#pragma once
// The metrics of a font asset, in our own little-endian format (tools write it from a TTF):
//
//   offset  size  field
//   0       4     magic "ZFM1"
//   4       4     float32  pointSize: the size the values below are for (> 0)
//   8       4     float32  lineHeight (>= 0)
//   12      4     uint32   n: number of glyphs
//   16      8n    per glyph: uint32 code point (<= 0x10FFFF), float32 advance (>= 0)
//
// Every value is checked: finite numbers in range, n glyphs inside the bytes, no bytes after
// them. A code point given twice keeps its last advance.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct SdfFontMetrics {
  float pointSize = 1;
  float lineHeight = 0;
  std::unordered_map<std::uint32_t, float> advances;

  // None with the reason in `error` for bytes that break the layout above.
  static std::optional<SdfFontMetrics> Parse(std::span<const std::uint8_t> bytes,
                                             std::string* error = nullptr);
  std::vector<std::uint8_t> Write() const;
};

}  // namespace engine
