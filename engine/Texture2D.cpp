#include "engine/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <type_traits>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/RenderTexture.h"

namespace engine {
namespace {

bool ValidSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= Texture::kMaxDimension && height <= Texture::kMaxDimension;
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : mFormat(format) {
  if (!ValidSize(width, height)) {
    Debug::LogError("Texture2D: invalid size " + std::to_string(width) + "x" + std::to_string(height));
    width = height = 1;
  }
  mWidth = width;
  mHeight = height;
  mMipmapCount = 1;
  if (mipChain) {
    for (int s = std::max(width, height); s > 1; s /= 2) ++mMipmapCount;
  }
  mPixels.assign(static_cast<std::size_t>(width) * height, Normalise(Color32(0, 0, 0, 0)));
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
  return std::make_shared<Texture2D>(width, height, format, mipChain);
}

bool Texture2D::Reinitialize(int width, int height) {
  return Reinitialize(width, height, mFormat, mMipmapCount > 1);
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  if (!ValidSize(width, height)) return false;
  mFormat = format;
  mWidth = width;
  mHeight = height;
  mMipmapCount = 1;
  if (mipChain) {
    for (int s = std::max(width, height); s > 1; s /= 2) ++mMipmapCount;
  }
  mPixels.assign(static_cast<std::size_t>(width) * height, Normalise(Color32(0, 0, 0, 0)));
  return true;
}

Color32 Texture2D::Normalise(Color32 c) const {
  if (!FormatHasAlpha(mFormat)) c.a = 255;
  if (!FormatHasColor(mFormat)) c.r = c.g = c.b = 255;
  return c;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (!isReadable()) {
    Debug::LogError("Texture '" + name() + "' is not readable: its format is compressed");
    return Color32(0, 0, 0, 0);
  }
  return At(std::clamp(x, 0, mWidth - 1), std::clamp(y, 0, mHeight - 1));
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y); }

void Texture2D::SetPixel(int x, int y, Color color) {
  if (!isReadable()) {
    Debug::LogError("Texture '" + name() + "' is not readable: its format is compressed");
    return;
  }
  At(std::clamp(x, 0, mWidth - 1), std::clamp(y, 0, mHeight - 1)) = Normalise(Color32(color));
}

std::vector<Color32> Texture2D::GetPixels32() const {
  if (!isReadable()) return {};
  return mPixels;
}

bool Texture2D::SetPixels32(std::span<const Color32> colors) {
  if (!isReadable() || colors.size() != mPixels.size()) {
    Debug::LogError("SetPixels32: texture '" + name() + "' needs " + std::to_string(mPixels.size()) +
                    " readable pixels, got " + std::to_string(colors.size()));
    return false;
  }
  for (std::size_t i = 0; i < colors.size(); ++i) mPixels[i] = Normalise(colors[i]);
  return true;
}

void Texture2D::Apply(bool, bool) {}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
  ENGINE_ASSERT_MAIN_THREAD();
  RenderTexture* rt = RenderTexture::active();
  if (!rt) {
    Debug::LogError("ReadPixels called without an active render target");
    return;
  }
  if (!isReadable()) {
    Debug::LogError("Texture '" + name() + "' is not readable: its format is compressed");
    return;
  }
  const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
  const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
  bool clipped = false;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int fx = sx + i, fy = sy + j, tx = destX + i, ty = destY + j;
      if (fx < 0 || fy < 0 || fx >= rt->width() || fy >= rt->height() || tx < 0 || ty < 0 || tx >= mWidth ||
          ty >= mHeight) {
        clipped = true;
        continue;
      }
      At(tx, ty) = Normalise(rt->GetPixel(fx, fy));
    }
  }
  if (clipped || w < 0 || h < 0) Debug::LogError("Trying to read pixel out of bounds");
}

namespace {

// A PNG's chunks must lie inside the bytes given: the decoder trusts a chunk's length to size
// its buffers, so a lying length would make it allocate for data that is not there.
bool PngChunksFit(std::span<const std::uint8_t> data) {
  std::size_t at = 8;
  while (at + 12 <= data.size()) {
    const std::uint32_t length = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                 (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
    if (length > data.size() - at - 12) return false;
    if (data[at + 4] == 'I' && data[at + 5] == 'E' && data[at + 6] == 'N' && data[at + 7] == 'D') return true;
    at += 12 + length;
  }
  return false;
}

// A JPEG's Huffman tables must count at most 256 codes each: the decoder sizes its tables for that
// and writes past them otherwise. Its marker walk is mirrored here (fill bytes, the segments it
// skips by length, the entropy-coded data after each scan) and every table it would build is
// counted first; anything it would refuse anyway is left for it to refuse.
bool JpegHuffmanTablesFit(std::span<const std::uint8_t> d) {
  std::size_t p = 0;
  // Past the end the decoder reads zeros.
  auto get8 = [&]() -> unsigned { return p < d.size() ? d[p++] : (++p, 0u); };
  auto get16 = [&]() -> unsigned {
    const unsigned hi = get8();
    return (hi << 8) | get8();
  };
  auto atEnd = [&] { return p >= d.size(); };
  // Start of image: FF (fill FF) D8.
  unsigned x = get8();
  if (x != 0xFF) return true;
  while (x == 0xFF) x = get8();
  if (x != 0xD8) return true;
  bool inScan = false;
  while (!atEnd()) {
    unsigned m = 0;
    if (inScan) {
      // Entropy-coded data: FF 00 is a data byte and FF D0..D7 a restart; any other FF xx a marker.
      x = get8();
      if (x != 0xFF) continue;
      do m = get8();
      while (m == 0xFF);
      if (m == 0x00 || (m >= 0xD0 && m <= 0xD7)) continue;
    } else {
      x = get8();
      if (x != 0xFF) continue;  // padding between segments
      do m = get8();
      while (m == 0xFF);
    }
    inScan = false;
    if (m == 0xD9) return true;  // end of image
    if (m == 0xC4) {
      int length = static_cast<int>(get16()) - 2;
      while (length > 0) {
        const unsigned q = get8();
        if ((q >> 4) > 1 || (q & 15) > 3) return true;  // refused by the decoder
        int codes = 0;
        for (int i = 0; i < 16; ++i) codes += static_cast<int>(get8());
        if (codes > 256) return false;
        for (int i = 0; i < codes; ++i) get8();
        length -= 17 + codes;
      }
      if (length != 0) return true;  // refused by the decoder
      continue;
    }
    // Every other segment the decoder takes has a length: DQT, DRI, DNL, SOF0..2, SOS, APPn, COM.
    const bool known = m == 0xDB || m == 0xDD || m == 0xDC || m == 0xC0 || m == 0xC1 || m == 0xC2 ||
                       m == 0xDA || (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
    if (!known) return true;  // refused by the decoder
    const unsigned length = get16();
    if (length < 2) return true;
    p += length - 2;
    if (m == 0xDA) inScan = true;
  }
  return true;
}

}  // namespace

bool PeekPngSize(std::span<const std::uint8_t> data, int& width, int& height) {
  if (data.size() < 8 || data.size() > static_cast<std::size_t>(INT32_MAX) || data[0] != 0x89 ||
      data[1] != 'P' || data[2] != 'N' || data[3] != 'G' || !PngChunksFit(data))
    return false;
  int comp = 0;
  return stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(data.data()), static_cast<int>(data.size()),
                               &width, &height, &comp) != 0 &&
         ValidSize(width, height);
}

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> data) {
  if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
  const int len = static_cast<int>(data.size());
  const bool isPng =
      data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
  if (isPng && !PngChunksFit(data)) return std::nullopt;
  if (!JpegHuffmanTablesFit(data)) return std::nullopt;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes, len, &w, &h, &comp) || !ValidSize(w, h)) return std::nullopt;
  stbi_uc* decoded = stbi_load_from_memory(bytes, len, &w, &h, &comp, 4);
  if (!decoded) return std::nullopt;
  if (!ValidSize(w, h)) {
    stbi_image_free(decoded);
    return std::nullopt;
  }
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.png = isPng;
  // The image's first row is its top one; ours is the bottom one. Rows are appended, so the
  // pixels are written once.
  static_assert(sizeof(Color32) == 4 && std::is_trivially_copyable_v<Color32>);
  image.pixels.reserve(static_cast<std::size_t>(w) * h);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const Color32*>(decoded + static_cast<std::size_t>(y) * w * 4);
    image.pixels.insert(image.pixels.end(), row, row + w);
  }
  stbi_image_free(decoded);
  return image;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> data, bool) {
  std::optional<DecodedImage> image = DecodeImage(data);
  if (!image) return false;
  TextureFormat format = mFormat == TextureFormat::ARGB32 ? TextureFormat::ARGB32
                         : image->png                     ? TextureFormat::RGBA32
                                                          : TextureFormat::RGB24;
  AdoptImage(std::move(*image), format, mMipmapCount > 1);
  return true;
}

void Texture2D::AdoptImage(DecodedImage&& image, TextureFormat format, bool mipChain) {
  if (!ValidSize(image.width, image.height) ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return;
  mFormat = format;
  mWidth = image.width;
  mHeight = image.height;
  mMipmapCount = 1;
  if (mipChain) {
    for (int s = std::max(mWidth, mHeight); s > 1; s /= 2) ++mMipmapCount;
  }
  mPixels = std::move(image.pixels);
  if (!FormatHasAlpha(mFormat) || !FormatHasColor(mFormat))
    for (Color32& c : mPixels) c = Normalise(c);
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  if (!isReadable()) {
    Debug::LogError("EncodeToPNG: texture '" + name() + "' has a compressed format");
    return {};
  }
  const int comp = FormatHasAlpha(mFormat) ? 4 : 3;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(mWidth) * mHeight * comp);
  std::size_t k = 0;
  for (int y = mHeight - 1; y >= 0; --y) {
    for (int x = 0; x < mWidth; ++x) {
      const Color32 c = At(x, y);
      raw[k++] = c.r;
      raw[k++] = c.g;
      raw[k++] = c.b;
      if (comp == 4) raw[k++] = c.a;
    }
  }
  std::vector<std::uint8_t> png;
  auto sink = [](void* context, void* chunk, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(chunk);
    out->insert(out->end(), p, p + size);
  };
  if (!stbi_write_png_to_func(sink, &png, mWidth, mHeight, comp, raw.data(), mWidth * comp)) return {};
  return png;
}

}  // namespace engine
