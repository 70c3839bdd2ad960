// zelmora-fontmetrics: writes the metrics of a TrueType font (line height and per-character
// advances at a size) in the engine's font-metrics format, for the text renderer's font assets.
// The font is a trusted build input: stb_truetype does not check a file made to harm it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/SdfFontMetrics.h"

namespace {

// Reads a font with stb_truetype, scales its measures from font units to pixels and writes them
// through engine::SdfFontMetrics. The options are parsed completely before any file is opened, so
// a bad command line leaves the output file alone. Usage errors exit with 2, and a bad font or a
// failed write with 1.
const char* const kUsage =
    "usage: zelmora-fontmetrics <font.ttf> <out-file> [--size PX] [--ranges A-B,C,...]\n"
    "  --size PX     the pixel height the advances are for (default 32)\n"
    "  --ranges ...  code points, decimal or 0x hexadecimal, single or A-B (default 32-126)\n"
    "  code points the font lacks are left out\n";

int Usage(const std::string& error) {
  std::fprintf(stderr, "zelmora-fontmetrics: %s\n%s", error.c_str(), kUsage);
  return 2;
}

bool ParseCode(const std::string& s, std::uint32_t& out) {
  // An empty string needs its own check, because strtoul would stop at once at the terminator and
  // make it a valid 0.
  if (s.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  // Trailing characters and values above the last Unicode code point are refused. A number too
  // large for strtoul comes back as its maximum and fails the same test.
  if (*end != '\0' || v > 0x10FFFF) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// Splits at commas, then at the first dash: "0x41-0x43,97" gives (65, 67) and (97, 97). Both ends
// belong to the range, and a reversed pair is refused.
bool ParseRanges(const std::string& spec, std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) {
  std::size_t at = 0;
  // The <= lets a trailing comma lead to one more, empty part, which ParseCode refuses. An empty
  // spec fails the same way.
  while (at <= spec.size()) {
    const std::size_t comma = spec.find(',', at);
    const std::string part = spec.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const std::size_t dash = part.find('-');
    std::uint32_t a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!ParseCode(part, a)) return false;
      b = a;
    } else if (!ParseCode(part.substr(0, dash), a) || !ParseCode(part.substr(dash + 1), b) || b < a) {
      return false;
    }
    out.emplace_back(a, b);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage("a font and an output file are needed");
  float size = 32;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  for (int i = 3; i < argc; ++i) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) return Usage(opt + " needs a value");
    const std::string value = argv[++i];
    if (opt == "--size") {
      char* end = nullptr;
      size = std::strtof(value.c_str(), &end);
      // Written as a negated condition so that NaN, for which both comparisons are false, is
      // refused too.
      if (*end != '\0' || !(size > 0 && size < 10000)) return Usage("bad size " + value);
    } else if (opt == "--ranges") {
      if (!ParseRanges(value, ranges)) return Usage("bad ranges " + value);
    } else {
      return Usage("unknown option " + opt);
    }
  }
  if (ranges.empty()) ranges.emplace_back(32, 126);

  std::ifstream in(argv[1], std::ios::binary);
  // A file that cannot be opened gives an empty vector and ends in the "not a TrueType font"
  // message. stb_truetype keeps a pointer into this data, so it must live as long as font does.
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  if (ttf.empty() || stbtt_GetFontOffsetForIndex(ttf.data(), 0) < 0 ||
      !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    std::fprintf(stderr, "zelmora-fontmetrics: %s is not a TrueType font\n", argv[1]);
    return 1;
  }
  const float scale = stbtt_ScaleForPixelHeight(&font, size);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);

  engine::SdfFontMetrics m;
  m.pointSize = size;
  // Descent is negative below the baseline, so subtracting it adds height. With ascent 800,
  // descent -200, gap 90 and size 32, the scale is 32 / 1000 = 0.032 and the line height 1090 *
  // 0.032 = 34.88.
  m.lineHeight = static_cast<float>(ascent - descent + lineGap) * scale;
  for (const auto& [a, b] : ranges)
    for (std::uint32_t c = a; c <= b; ++c) {
      if (stbtt_FindGlyphIndex(&font, static_cast<int>(c)) == 0) continue;
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font, static_cast<int>(c), &advance, &bearing);
      m.advances[c] = static_cast<float>(advance) * scale;
    }
  const std::vector<std::uint8_t> bytes = m.Write();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing pushes the buffered bytes out before the stream is tested. A file that could not be
  // opened is caught here as well.
  if (!out.flush()) {
    std::fprintf(stderr, "zelmora-fontmetrics: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu characters, line height %.2f at %.0f px\n", m.advances.size(), m.lineHeight, size);
  return 0;
}
