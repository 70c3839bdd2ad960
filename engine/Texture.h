#pragma once
// Textures as CPU pixel arrays: the base of 2D textures and render targets, and the formats.
// Pixels are kept as 8-bit RGBA whatever the format; the format decides which channels carry
// information (an RGB texture reads alpha 1, an alpha-only texture reads white) and whether the
// pixels may be read and written at all (compressed formats may not).
//
// Rows run from the bottom: pixel (0, 0) is the bottom-left one, as the engine has it.

#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"

namespace engine {

enum class TextureFormat {
  Alpha8 = 1,
  ARGB4444 = 2,
  RGB24 = 3,
  RGBA32 = 4,
  ARGB32 = 5,
  RGB565 = 7,
  RGBA4444 = 13,
  BGRA32 = 14,
  DXT1 = 10,
  DXT5 = 12,
  ETC_RGB4 = 34,
  ETC2_RGBA8 = 47,
  ASTC_4x4 = 48,
  RGBAFloat = 20,  // four 32-bit floats a pixel (data textures: baked animation)
};

// Whether the format is block-compressed (no pixel access).
bool IsCompressedFormat(TextureFormat format);
// Whether the format stores an alpha channel.
bool FormatHasAlpha(TextureFormat format);
// Whether the format stores colour channels.
bool FormatHasColor(TextureFormat format);

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture : public Object {
 public:
  // Largest width or height accepted; anything bigger is refused (the decoder's cap too).
  static constexpr int kMaxDimension = 4096;

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // How it would be sampled; kept for whoever reads it back.
  FilterMode filterMode() const { return mFilterMode; }
  void set_filterMode(FilterMode m) { mFilterMode = m; }
  // The wrap mode is U's; setting it sets all three.
  TextureWrapMode wrapMode() const { return mWrapMode; }
  void set_wrapMode(TextureWrapMode m) { mWrapMode = mWrapModeV = mWrapModeW = m; }
  TextureWrapMode wrapModeU() const { return mWrapMode; }
  void set_wrapModeU(TextureWrapMode m) { mWrapMode = m; }
  TextureWrapMode wrapModeV() const { return mWrapModeV; }
  void set_wrapModeV(TextureWrapMode m) { mWrapModeV = m; }
  TextureWrapMode wrapModeW() const { return mWrapModeW; }
  void set_wrapModeW(TextureWrapMode m) { mWrapModeW = m; }
  int anisoLevel() const { return mAnisoLevel; }
  void set_anisoLevel(int level) { mAnisoLevel = level; }

 protected:
  Texture() = default;
  int mWidth = 0;
  int mHeight = 0;
  FilterMode mFilterMode = FilterMode::Bilinear;
  TextureWrapMode mWrapMode = TextureWrapMode::Repeat;
  TextureWrapMode mWrapModeV = TextureWrapMode::Repeat;
  TextureWrapMode mWrapModeW = TextureWrapMode::Repeat;
  int mAnisoLevel = 1;
};

}  // namespace engine
