#pragma once
// A 2D texture with real pixels: made with a size and a format, read and written per pixel,
// filled from a render target (ReadPixels), decoded from PNG or JPEG bytes and encoded to PNG.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Texture.h"

namespace engine {

// An image decoded off the main thread: RGBA pixels, bottom row first.
struct DecodedImage {
  int width = 0;
  int height = 0;
  bool png = false;
  std::vector<Color32> pixels;
};
// Safe on any thread. PNG or JPEG bytes decoded; none for bytes that do not decode or an image
// larger than Texture::kMaxDimension.
std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> data);
// Safe on any thread. The size of a PNG whose chunks lie inside the bytes; false otherwise.
bool PeekPngSize(std::span<const std::uint8_t> data, int& width, int& height);

class Texture2D : public Texture {
 public:
  // A texture of width x height in format, every pixel transparent black (as read through the
  // format). A size outside 1..kMaxDimension is taken as 1 with an error in the log.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);
  static std::shared_ptr<Texture2D> Create(int width, int height,
                                           TextureFormat format = TextureFormat::RGBA32,
                                           bool mipChain = true);
  // The engine's shared 4 x 4 opaque black texture ("Black"), made on first use.
  static const std::shared_ptr<Texture2D>& blackTexture();

  TextureFormat format() const { return mFormat; }
  int mipmapCount() const { return mMipmapCount; }
  // Whether the pixels may be read and written (false for compressed formats).
  bool isReadable() const { return !IsCompressedFormat(mFormat); }

  // Resizes (pixels become transparent black); false for a size outside 1..kMaxDimension.
  bool Reinitialize(int width, int height);
  bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);

  // Out-of-range coordinates are clamped, as a clamped texture is sampled. A compressed texture
  // logs an error and reads clear / ignores the write. An RGBAFloat texture keeps the colours
  // exactly (its 8-bit pixels, for PNG and GetPixels32, are the colours clamped to 0..1).
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);
  Color32 GetPixel32(int x, int y) const;
  // Row by row from the bottom.
  std::vector<Color32> GetPixels32() const;
  // The block of w x h pixels from (x, y), row by row from the bottom. A block that does not lie
  // wholly inside the texture (or is empty, or the texture is not readable) is refused with
  // std::invalid_argument: nothing outside the pixels is ever read.
  std::vector<Color32> GetPixels32Block(int x, int y, int w, int h) const;
  // Needs exactly width * height colours; false (and an error) otherwise.
  bool SetPixels32(std::span<const Color32> colors);
  // The exact colours of an RGBAFloat texture, row by row from the bottom; empty for other
  // formats.
  std::span<const Color> GetPixelsFloat() const { return mFloatPixels; }
  // Needs an RGBAFloat texture and exactly width * height colours; false (and an error) otherwise.
  bool SetPixelsFloat(std::span<const Color> colors);
  // Uploads to the GPU in a real engine; nothing to do here.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

  // Copies the rectangle `source` of the active render target into this texture with its
  // bottom-left at (destX, destY). Parts outside either one are left out, with the error
  // "Trying to read pixel out of bounds"; without an active render target nothing is read and
  // the error "ReadPixels called without an active render target" is logged.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

  // Decodes PNG or JPEG bytes into this texture, which takes the image's size (and RGB24 for a
  // JPEG image or RGBA32 for a PNG one unless the texture is ARGB32). False, texture unchanged,
  // for bytes that do not decode or an image larger than kMaxDimension.
  bool LoadImage(std::span<const std::uint8_t> data, bool markNonReadable = false);
  // Takes a decoded image's pixels (moved, not copied) and its size, in the given format.
  void AdoptImage(DecodedImage&& image, TextureFormat format, bool mipChain);
  // PNG bytes, top row first; RGB for formats without alpha, RGBA otherwise. Empty for a
  // compressed texture (with an error).
  std::vector<std::uint8_t> EncodeToPNG() const;

 private:
  Color32 Normalise(Color32 c) const;
  void ResetFloatPixels();
  Color32& At(int x, int y) { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }
  const Color32& At(int x, int y) const { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }

  TextureFormat mFormat;
  int mMipmapCount = 1;
  std::vector<Color32> mPixels;
  std::vector<Color> mFloatPixels;  // RGBAFloat only, beside mPixels
};

}  // namespace engine
