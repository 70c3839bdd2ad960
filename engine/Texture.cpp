/*
 * Sorts formats by listing exceptions: the compressed ones, those without alpha and the one
 * without colour. A new enum value therefore counts as uncompressed, with alpha and colour, until
 * it is listed here.
 */
#include "engine/Texture.h"

namespace engine {

bool IsCompressedFormat(TextureFormat format) {
  switch (format) {
    case TextureFormat::DXT1:
    case TextureFormat::DXT5:
    case TextureFormat::ETC_RGB4:
    case TextureFormat::ETC2_RGBA8:
    case TextureFormat::ASTC_4x4:
      return true;
    default:
      return false;
  }
}

bool FormatHasAlpha(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGB24:
    case TextureFormat::RGB565:
    case TextureFormat::DXT1:
    case TextureFormat::ETC_RGB4:
      return false;
    default:
      return true;
  }
}

bool FormatHasColor(TextureFormat format) { return format != TextureFormat::Alpha8; }

}  // namespace engine
