/*
 * Keeps a texture's pixels in an 8-bit array, with channels the format lacks held at fixed values
 * by Normalise. An RGBAFloat texture has a second array of exact colours, which the writers update
 * together with the first; in other formats it stays empty, and that emptiness is what the methods
 * test. Encoded bytes go through DecodeImage, which touches no texture, to AdoptImage, which takes
 * over the pixels. Whenever the size or format changes, mPixels is refilled first and
 * ResetFloatPixels follows.
 */
#include "engine/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <turbojpeg.h>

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
    // Both sides become 1 even when only one is bad, so 0x512 gives a 1x1 texture. At least one
    // pixel must exist, because the clamping in the pixel accessors needs an upper bound of 0 or
    // more.
    width = height = 1;
  }
  mWidth = width;
  mHeight = height;
  mMipmapCount = 1;
  if (mipChain) {
    // Adds one level for each halving of the longer side: 256x64 gives 9. Only the count is kept;
    // mPixels holds just the full-size level.
    for (int s = std::max(width, height); s > 1; s /= 2) ++mMipmapCount;
  }
  mPixels.assign(static_cast<std::size_t>(width) * height, Normalise(Color32(0, 0, 0, 0)));
  ResetFloatPixels();
}

// Takes its size from mPixels, so it must run after that array is resized. Earlier exact colours
// are lost.
void Texture2D::ResetFloatPixels() {
  if (mFormat == TextureFormat::RGBAFloat)
    mFloatPixels.assign(mPixels.size(), Color(0, 0, 0, 0));
  else
    mFloatPixels.clear();
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
  return std::make_shared<Texture2D>(width, height, format, mipChain);
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
  // The initialiser runs once, even when several threads make the first call. Callers share one
  // object, so a write to it shows up for everyone.
  static const std::shared_ptr<Texture2D> black = [] {
    auto t = Create(4, 4, TextureFormat::RGBA32, false);
    const std::vector<Color32> pixels(16, Color32(0, 0, 0, 255));
    t->SetPixels32(pixels);
    t->set_name("Black");
    return t;
  }();
  return black;
}

bool Texture2D::Reinitialize(int width, int height) {
  return Reinitialize(width, height, mFormat, mMipmapCount > 1);
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  // Tested before a member changes, so a refused size leaves the texture as it was.
  if (!ValidSize(width, height)) return false;
  mFormat = format;
  mWidth = width;
  mHeight = height;
  mMipmapCount = 1;
  if (mipChain) {
    for (int s = std::max(width, height); s > 1; s /= 2) ++mMipmapCount;
  }
  mPixels.assign(static_cast<std::size_t>(width) * height, Normalise(Color32(0, 0, 0, 0)));
  ResetFloatPixels();
  return true;
}

// Reads mFormat, so a new format must be set before this is called. The colour (10, 20, 30, 40)
// becomes (10, 20, 30, 255) in RGB24 and (255, 255, 255, 40) in Alpha8.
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

// Float pixels exist only for RGBAFloat, which is uncompressed, so that path needs no readability
// test; GetPixel32 makes the test for the rest.
Color Texture2D::GetPixel(int x, int y) const {
  if (!mFloatPixels.empty())
    return mFloatPixels[static_cast<std::size_t>(std::clamp(y, 0, mHeight - 1)) * mWidth + std::clamp(x, 0, mWidth - 1)];
  return GetPixel32(x, y);
}

void Texture2D::SetPixel(int x, int y, Color color) {
  if (!isReadable()) {
    Debug::LogError("Texture '" + name() + "' is not readable: its format is compressed");
    return;
  }
  x = std::clamp(x, 0, mWidth - 1), y = std::clamp(y, 0, mHeight - 1);
  At(x, y) = Normalise(Color32(color));
  // Stores the colour as given, not the 8-bit value just written.
  if (!mFloatPixels.empty()) mFloatPixels[static_cast<std::size_t>(y) * mWidth + x] = color;
}

bool Texture2D::SetPixelsFloat(std::span<const Color> colors) {
  if (mFormat != TextureFormat::RGBAFloat || colors.size() != mPixels.size()) {
    Debug::LogError("SetPixelsFloat: texture '" + name() + "' needs " + std::to_string(mPixels.size()) +
                    " float pixels, got " + std::to_string(colors.size()));
    return false;
  }
  for (std::size_t i = 0; i < colors.size(); ++i) {
    mFloatPixels[i] = colors[i];
    mPixels[i] = Color32(colors[i]);
  }
  return true;
}

std::vector<Color32> Texture2D::GetPixels32() const {
  if (!isReadable()) return {};
  return mPixels;
}

std::vector<Color32> Texture2D::GetPixels32Block(int x, int y, int w, int h) const {
  if (!isReadable()) throw std::invalid_argument("Texture '" + name() + "' is not readable");
  // Compared in 64 bits: x + w cannot overflow.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || std::int64_t{x} + w > mWidth || std::int64_t{y} + h > mHeight)
    throw std::invalid_argument("Texture rectangle is out of bounds (" + std::to_string(x) + ", " +
                                std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
                                ") of '" + name() + "' " + std::to_string(mWidth) + "x" + std::to_string(mHeight));
  std::vector<Color32> out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // The bounds check has limited y + h and x + w to the texture's sides, so these int sums cannot
  // overflow.
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) out.push_back(At(col, row));
  return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> colors) {
  // The count is tested before the first write, so a refused call changes no pixel.
  if (!isReadable() || colors.size() != mPixels.size()) {
    Debug::LogError("SetPixels32: texture '" + name() + "' needs " + std::to_string(mPixels.size()) +
                    " readable pixels, got " + std::to_string(colors.size()));
    return false;
  }
  for (std::size_t i = 0; i < colors.size(); ++i) mPixels[i] = Normalise(colors[i]);
  // The exact colours are replaced by the 8-bit ones, so both arrays agree after this call.
  if (!mFloatPixels.empty())
    for (std::size_t i = 0; i < colors.size(); ++i) mFloatPixels[i] = mPixels[i];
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
  // The casts drop fractions: an x of 2.7 starts at column 2, and a width of 3.9 copies 3 columns.
  const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
  const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
  bool clipped = false;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // Source and target are tested pixel by pixel, so the valid part of a rectangle is still
      // copied. With sx = -1 and w = 4, the first column is skipped and the next three land at
      // destX + 1 to destX + 3, if those lie inside.
      const int fx = sx + i, fy = sy + j, tx = destX + i, ty = destY + j;
      if (fx < 0 || fy < 0 || fx >= rt->width() || fy >= rt->height() || tx < 0 || ty < 0 || tx >= mWidth ||
          ty >= mHeight) {
        clipped = true;
        continue;
      }
      At(tx, ty) = Normalise(rt->GetPixel(fx, fy));
      if (!mFloatPixels.empty()) mFloatPixels[static_cast<std::size_t>(ty) * mWidth + tx] = At(tx, ty);
    }
  }
  // Logged once per call, however many pixels were skipped. A negative size never enters the
  // loops, so it needs its own test; a size of zero passes silently.
  if (clipped || w < 0 || h < 0) Debug::LogError("Trying to read pixel out of bounds");
}

namespace {

// A PNG's chunks must lie inside the bytes given: the decoder trusts a chunk's length to size
// its buffers, so a lying length would make it allocate for data that is not there.
bool PngChunksFit(std::span<const std::uint8_t> data) {
  // The first chunk follows the 8-byte signature. Around its data each chunk has 12 bytes: length,
  // type and checksum, 4 each.
  std::size_t at = 8;
  while (at + 12 <= data.size()) {
    const std::uint32_t length = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                 (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
    // The loop condition keeps this subtraction from wrapping, and comparing this way avoids a sum
    // that could overflow. With 40 bytes and at = 8, a length of 20 fits and 21 is refused.
    if (length > data.size() - at - 12) return false;
    // Only reaching the end chunk counts as success, so a file cut off between two chunks is
    // refused. Bytes after it are not examined.
    if (data[at + 4] == 'I' && data[at + 5] == 'E' && data[at + 6] == 'N' && data[at + 7] == 'D') return true;
    at += 12 + length;
  }
  return false;
}

bool IsPng(std::span<const std::uint8_t> data) {
  return data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> data) {
  if (!PngChunksFit(data)) return std::nullopt;
  const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
  // The cast keeps the value because DecodeImage refuses anything above INT32_MAX.
  const int len = static_cast<int>(data.size());
  int w = 0, h = 0, comp = 0;
  // Reads the header alone first, so an oversized image is refused before its pixels are decoded.
  if (!stbi_info_from_memory(bytes, len, &w, &h, &comp) || !ValidSize(w, h)) return std::nullopt;
  // The final 4 asks for RGBA whatever the file stores, which the Color32 cast below depends on.
  stbi_uc* decoded = stbi_load_from_memory(bytes, len, &w, &h, &comp, 4);
  if (!decoded) return std::nullopt;
  if (!ValidSize(w, h)) {
    stbi_image_free(decoded);
    return std::nullopt;
  }
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.png = true;
  // The image's first row is its top one; ours is the bottom one. Rows are appended, so the
  // pixels are written once.
  image.pixels.reserve(static_cast<std::size_t>(w) * h);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const Color32*>(decoded + static_cast<std::size_t>(y) * w * 4);
    image.pixels.insert(image.pixels.end(), row, row + w);
  }
  stbi_image_free(decoded);
  return image;
}

// libjpeg-turbo rather than the PNG decoder's JPEG side: crafted scans (a table never defined, codes
// past a table's end) must be refused, not read out of bounds.
std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> data) {
  // The destructor releases the decompressor on each return path.
  struct Handle {
    tjhandle tj = tjInitDecompress();
    ~Handle() {
      if (tj) tjDestroy(tj);
    }
  } handle;
  if (!handle.tj) return std::nullopt;
  const auto* bytes = data.data();
  const auto len = static_cast<unsigned long>(data.size());
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  // The size must pass before the pixel buffer is allocated from it.
  if (tjDecompressHeader3(handle.tj, bytes, len, &w, &h, &subsampling, &colorspace) != 0 || !ValidSize(w, h))
    return std::nullopt;
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.png = false;
  // Resized, not just reserved, because the decoder writes straight into these elements. The 0
  // passed as pitch below means tightly packed rows of w * 4 bytes.
  image.pixels.resize(static_cast<std::size_t>(w) * h);
  // Bottom-up rows are our order. A warning (say, a truncated scan whose rest reads as grey) still
  // yields the whole picture, as a viewer would show it.
  if (tjDecompress2(handle.tj, bytes, len, reinterpret_cast<unsigned char*>(image.pixels.data()), w, 0, h,
                    TJPF_RGBA, TJFLAG_BOTTOMUP) != 0 &&
      tjGetErrorCode(handle.tj) != TJERR_WARNING)
    return std::nullopt;
  return image;
}

}  // namespace

// When the size is what fails, width and height have already been overwritten, so use them only
// after true.
bool PeekPngSize(std::span<const std::uint8_t> data, int& width, int& height) {
  if (!IsPng(data) || data.size() > static_cast<std::size_t>(INT32_MAX) || !PngChunksFit(data)) return false;
  int comp = 0;
  return stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(data.data()), static_cast<int>(data.size()),
                               &width, &height, &comp) != 0 &&
         ValidSize(width, height);
}

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> data) {
  // The decoders treat raw RGBA bytes as Color32 and the reverse, which requires this layout.
  static_assert(sizeof(Color32) == 4 && std::is_trivially_copyable_v<Color32>);
  // The PNG decoder takes its length as an int, hence the upper limit.
  if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  if (IsPng(data)) return DecodePng(data);
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return DecodeJpeg(data);
  return std::nullopt;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> data, bool) {
  std::optional<DecodedImage> image = DecodeImage(data);
  if (!image) return false;
  // An RGB24 texture that loads a PNG thus becomes RGBA32, while ARGB32 survives either kind of
  // file.
  TextureFormat format = mFormat == TextureFormat::ARGB32 ? TextureFormat::ARGB32
                         : image->png                     ? TextureFormat::RGBA32
                                                          : TextureFormat::RGB24;
  AdoptImage(std::move(*image), format, mMipmapCount > 1);
  return true;
}

void Texture2D::AdoptImage(DecodedImage&& image, TextureFormat format, bool mipChain) {
  // A mismatch is ignored without a log entry. The pixel count must equal width times height
  // because At indexes by those two without a check.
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
  // Decoded pixels have not been through Normalise; formats with both alpha and colour skip the
  // pass since it would change nothing.
  if (!FormatHasAlpha(mFormat) || !FormatHasColor(mFormat))
    for (Color32& c : mPixels) c = Normalise(c);
  ResetFloatPixels();
  // Does nothing unless the format is RGBAFloat, as the array is otherwise empty.
  for (std::size_t i = 0; i < mFloatPixels.size(); ++i) mFloatPixels[i] = mPixels[i];
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  if (!isReadable()) {
    Debug::LogError("EncodeToPNG: texture '" + name() + "' has a compressed format");
    return {};
  }
  const int comp = FormatHasAlpha(mFormat) ? 4 : 3;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(mWidth) * mHeight * comp);
  std::size_t k = 0;
  // PNG stores the top row first and mPixels the bottom one, so rows are walked backwards.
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
  // The writer takes a plain function pointer, so the lambda cannot capture; the output vector
  // arrives through context. Appending lets the data come in several pieces.
  auto sink = [](void* context, void* chunk, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(chunk);
    out->insert(out->end(), p, p + size);
  };
  // The last argument is the row stride in bytes: 300 for an RGB image 100 pixels wide.
  if (!stbi_write_png_to_func(sink, &png, mWidth, mHeight, comp, raw.data(), mWidth * comp)) return {};
  return png;
}

}  // namespace engine
