// Image bytes from files and downloads: any bytes decode or are refused with the texture left
// as it was, and what decodes survives a PNG round trip pixel for pixel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Texture2D tex(2, 2);
  if (!tex.LoadImage(std::span(data, size))) {
    if (tex.width() != 2 || tex.height() != 2) std::abort();
    return 0;
  }
  if (tex.width() < 1 || tex.height() < 1 || tex.width() > engine::Texture::kMaxDimension) std::abort();
  engine::Texture2D back(1, 1);
  if (!back.LoadImage(tex.EncodeToPNG())) std::abort();
  if (back.GetPixels32() != tex.GetPixels32()) std::abort();
  return 0;
}
