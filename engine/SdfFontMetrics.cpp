/*
 * Converts font metrics between a byte buffer and a struct holding a point size, a line height and
 * a map from code point to advance. Parse checks the head, then the glyph count against the buffer
 * size, and only then reads the records, so no read passes the end. The helpers assemble integers
 * byte by byte, which makes the format independent of the machine's byte order, and floats travel
 * as their bit patterns.
 */
#include "engine/SdfFontMetrics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr char kMagic[4] = {'Z', 'F', 'M', '1'};
constexpr std::size_t kHead = 16;
constexpr std::size_t kGlyph = 8;

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
float F32(const std::uint8_t* p) { return std::bit_cast<float>(U32(p)); }
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::optional<SdfFontMetrics> Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<SdfFontMetrics> SdfFontMetrics::Parse(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() < kHead) return Fail(error, "font metrics: shorter than the head");
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return Fail(error, "font metrics: not a metrics file");
  SdfFontMetrics m;
  m.pointSize = F32(bytes.data() + 4);
  m.lineHeight = F32(bytes.data() + 8);
  // Zero is refused because text layout divides by the point size.
  if (!std::isfinite(m.pointSize) || !(m.pointSize > 0))
    return Fail(error, "font metrics: point size not above 0");
  if (!std::isfinite(m.lineHeight) || m.lineHeight < 0)
    return Fail(error, "font metrics: negative line height");
  const std::uint32_t n = U32(bytes.data() + 12);
  // Dividing the byte count, rather than multiplying n, cannot overflow, and it bounds the reserve
  // below by the real input. For example, 40 bytes leave 24 after the head, so n must be 3; 41
  // bytes leave a remainder and fail.
  if (n != (bytes.size() - kHead) / kGlyph || (bytes.size() - kHead) % kGlyph != 0)
    return Fail(error, "font metrics: the glyph count does not match the size");
  m.advances.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* g = bytes.data() + kHead + std::size_t(i) * kGlyph;
    const std::uint32_t code = U32(g);
    const float advance = F32(g + 4);
    if (code > 0x10FFFF) return Fail(error, "font metrics: code point out of range");
    if (!std::isfinite(advance) || advance < 0) return Fail(error, "font metrics: bad advance");
    m.advances[code] = advance;
  }
  return m;
}

std::vector<std::uint8_t> SdfFontMetrics::Write() const {
  std::vector<std::pair<std::uint32_t, float>> glyphs(advances.begin(), advances.end());
  // The map has no fixed order, so sorting by code point gives equal metrics equal bytes.
  std::sort(glyphs.begin(), glyphs.end());
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  PutU32(out, std::bit_cast<std::uint32_t>(pointSize));
  PutU32(out, std::bit_cast<std::uint32_t>(lineHeight));
  PutU32(out, static_cast<std::uint32_t>(glyphs.size()));
  for (const auto& [code, advance] : glyphs) {
    PutU32(out, code);
    PutU32(out, std::bit_cast<std::uint32_t>(advance));
  }
  return out;
}

}  // namespace engine
