// The one translation unit that compiles the PNG decoder and the PNG and JPEG writers (JPEG is
// decoded elsewhere, by libjpeg-turbo). Crafted bytes must not make the decoder allocate without bound: the dimensions are
// capped, and so is every single allocation of the decoder (a deflate stream may inflate far
// beyond what its image needs; the largest legitimate buffer is a 16-bit RGBA image's rows).
#include <cstddef>
#include <cstdlib>

#include "engine/Texture.h"

namespace {

constexpr std::size_t kMaxDim = static_cast<std::size_t>(engine::Texture::kMaxDimension);
constexpr std::size_t kMaxDecoderAllocation = kMaxDim * (kMaxDim * 8 + 1) + (1u << 20);

void* CappedMalloc(std::size_t size) { return size > kMaxDecoderAllocation ? nullptr : std::malloc(size); }
void* CappedRealloc(void* p, std::size_t size) {
  return size > kMaxDecoderAllocation ? nullptr : std::realloc(p, size);
}

}  // namespace

#define STBI_MALLOC(sz) CappedMalloc(sz)
#define STBI_REALLOC(p, newsz) CappedRealloc(p, newsz)
#define STBI_FREE(p) std::free(p)

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wconversion"
#endif

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 4096
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

static_assert(STBI_MAX_DIMENSIONS == engine::Texture::kMaxDimension);
