// Sprite atlases: the PNGs of an atlas folder packed into one texture with stb_rect_pack.
#include <algorithm>
#include <cmath>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/Texture.h"
#include "tools/jet/JetPackerDetail.h"

namespace jetpack::detail {
namespace {

// Empty pixels on each side of a sprite, so two neighbours are at least 4 apart and filtering at
// an edge does not pick up the next sprite.
constexpr int kPadding = 2;

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

// Asks for four channels whatever the PNG holds, so the buffer is w * h * 4 bytes and comp goes
// unused. The pixels are copied before stb's own buffer is freed.
Image Decode(const std::vector<std::uint8_t>& png, const std::string& where) {
  int w = 0, h = 0, comp = 0;
  stbi_uc* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &comp, 4);
  if (!px) throw PackError(where + ": not a PNG that decodes");
  Image img{w, h, std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(px);
  return img;
}

// Gives the default when there are no settings or the key is absent; a key that is present must
// hold exactly n numbers. With n below 4 the remaining slots are 0.
std::array<float, 4> Numbers(const nlohmann::json& s, const char* key, std::size_t n,
                             std::array<float, 4> def, const std::string& where) {
  if (s.is_null() || !s.contains(key)) return def;
  const auto& a = s[key];
  if (!a.is_array() || a.size() != n)
    throw PackError(where + ": '" + key + "' needs " + std::to_string(n) + " numbers");
  std::array<float, 4> f{};
  for (std::size_t i = 0; i < n; ++i) {
    if (!a[i].is_number()) throw PackError(where + ": '" + key + "' needs numbers");
    f[i] = a[i].get<float>();
  }
  return f;
}

}  // namespace

// Sprites come out in the order they went in, and one bad image or setting throws for the whole
// atlas.
PackedAtlas PackAtlas(const std::vector<AtlasSprite>& sprites, const std::string& where) {
  std::vector<Image> images;
  images.reserve(sprites.size());
  long long area = 0;
  for (const auto& s : sprites) {
    images.push_back(Decode(s.png, where + "/" + s.name + ".png"));
    // Widened before multiplying, so that large images do not overflow an int.
    area += static_cast<long long>(images.back().w + 2 * kPadding) * (images.back().h + 2 * kPadding);
  }
  // The smallest power-of-two texture the rectangles fit, trying wider before taller.
  int side = 1;
  while (static_cast<long long>(side) * side < area) side *= 2;
  std::vector<stbrp_rect> rects(images.size());
  // Half a square comes first as it may already do: an area of 5000 gives side 128, and 128 x 64
  // holds 8192. After that come 128 x 128, 256 x 128 and so on. The fallback to 1 covers an empty
  // list, where side stays 1.
  int width = side, height = side / 2 > 0 ? side / 2 : 1;
  bool packed = false;
  while (!packed) {
    // Testing the width is enough, because the height grows only while it is below the width.
    if (width > engine::Texture::kMaxDimension)
      throw PackError(where + ": the sprites do not fit a 4096 x 4096 atlas");
    for (std::size_t i = 0; i < images.size(); ++i) {
      // Filled in afresh for each attempt, since the packer writes its results into the same
      // rectangles.
      rects[i] = {};
      rects[i].id = static_cast<int>(i);
      rects[i].w = images[i].w + 2 * kPadding;
      rects[i].h = images[i].h + 2 * kPadding;
    }
    // One node per column lets stb pack at full precision. The context keeps a pointer to them, so
    // they have to outlive the pack call.
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
    stbrp_context ctx;
    stbrp_init_target(&ctx, width, height, nodes.data(), width);
    // The packer returns 1 only when every rectangle found a place, and it leaves them in input
    // order, so rects[i] still belongs to images[i]. An empty list counts as packed.
    packed = images.empty() || stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1;
    if (!packed) {
      if (height < width)
        height *= 2;
      else
        width *= 2;
    }
  }

  PackedAtlas out;
  // Starts all zero, so padding and unused space are transparent.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& img = images[i];
    const int x0 = rects[i].x + kPadding, y0 = rects[i].y + kPadding;  // from the top
    for (int y = 0; y < img.h; ++y)
      std::copy_n(img.rgba.begin() + static_cast<std::ptrdiff_t>(y) * img.w * 4, img.w * 4,
                  rgba.begin() + (static_cast<std::ptrdiff_t>(y0 + y) * width + x0) * 4);
    engine::jet::WriteSprite s;
    s.name = sprites[i].name;
    // Sprite rectangles count from the bottom while the pixels count from the top: in a texture 64
    // high, an image of height 10 at y0 = 2 gets y = 64 - 2 - 10 = 52.
    s.rect = {static_cast<float>(x0), static_cast<float>(height - y0 - img.h), static_cast<float>(img.w),
              static_cast<float>(img.h)};
    const std::string at = where + "/" + s.name + ".png.json";
    const auto pivot = Numbers(sprites[i].settings, "pivot", 2, {0.5f, 0.5f, 0, 0}, at);
    s.pivot = {pivot[0], pivot[1]};
    s.border = Numbers(sprites[i].settings, "border", 4, {0, 0, 0, 0}, at);
    if (std::any_of(s.border.begin(), s.border.end(), [](float f) { return f < 0; }))
      throw PackError(at + ": a negative border");
    const nlohmann::json& settings = sprites[i].settings;
    if (settings.is_object() && settings.contains("pixelsPerUnit")) {
      if (!settings["pixelsPerUnit"].is_number() || !(settings["pixelsPerUnit"].get<float>() > 0))
        throw PackError(at + ": 'pixelsPerUnit' needs a number above 0");
      s.pixelsPerUnit = settings["pixelsPerUnit"].get<float>();
    }
    out.sprites.push_back(std::move(s));
  }
  stbi_write_png_to_func(
      [](void* c, void* data, int size) {
        // Appends to the vector passed as context, which is empty at this point.
        auto* o = static_cast<std::vector<std::uint8_t>*>(c);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out.texture.png, width, height, 4, rgba.data(), width * 4);
  out.texture.width = static_cast<std::uint32_t>(width);
  out.texture.height = static_cast<std::uint32_t>(height);
  return out;
}

}  // namespace jetpack::detail
