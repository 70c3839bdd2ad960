// Small makers for the bundle tests: PNG bytes of a known pattern and bundles written with the
// container writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/bundle/JetWriter.h"

namespace bundletest {

// RGBA pixels, top row first, of a pattern that differs per seed.
inline std::vector<std::uint8_t> Pattern(int w, int h, std::uint32_t seed) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
      px[i] = static_cast<std::uint8_t>(x * 7 + seed);
      px[i + 1] = static_cast<std::uint8_t>(y * 13 + seed * 3);
      px[i + 2] = static_cast<std::uint8_t>((x ^ y) + seed * 5);
      px[i + 3] = static_cast<std::uint8_t>(255 - ((x + y + seed) & 63));
    }
  return px;
}

inline std::vector<std::uint8_t> Png(int w, int h, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> out;
  auto px = Pattern(w, h, seed);
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

inline engine::jet::WriteTexture Texture(int w, int h, std::uint32_t seed = 1) {
  engine::jet::WriteTexture t;
  t.width = static_cast<std::uint32_t>(w);
  t.height = static_cast<std::uint32_t>(h);
  t.png = Png(w, h, seed);
  return t;
}

inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

using engine::jet::WriteField;
using engine::jet::WriteValue;

}  // namespace bundletest
