#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/World.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using engine::TextureFormat;

void Sink(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

TEST(Textures, FormatDecidesTheChannelsThatCount) {
  engine::World world;
  Texture2D rgb(2, 2, TextureFormat::RGB24, false);
  rgb.SetPixel(0, 0, {1, 0, 0, 0.25f});
  EXPECT_EQ(rgb.GetPixel32(0, 0), Color32(255, 0, 0, 255));  // no alpha channel
  Texture2D alpha(2, 2, TextureFormat::Alpha8, false);
  alpha.SetPixel(1, 1, {0, 0, 0, 0.5f});
  EXPECT_EQ(alpha.GetPixel32(1, 1), Color32(255, 255, 255, 128));
  // Clamped addressing, as a clamped texture is sampled.
  EXPECT_EQ(alpha.GetPixel32(9, 9), alpha.GetPixel32(1, 1));

  engine::LogCapture log;
  Texture2D etc(4, 4, TextureFormat::ETC_RGB4, false);
  etc.SetPixel(0, 0, engine::Color::white());
  EXPECT_FALSE(etc.isReadable());
  EXPECT_TRUE(etc.EncodeToPNG().empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "compressed"));

  EXPECT_EQ(Texture2D(256, 16, TextureFormat::RGBA32, true).mipmapCount(), 9);
  EXPECT_FALSE(rgb.SetPixels32(std::vector<Color32>(3)));
}

TEST(Textures, FloatTexturesKeepColoursExactly) {
  engine::World world;
  Texture2D data(3, 2, TextureFormat::RGBAFloat, false);
  data.SetPixel(2, 1, {-4.5f, 1e6f, 0.125f, 3});
  EXPECT_EQ(data.GetPixel(2, 1), engine::Color(-4.5f, 1e6f, 0.125f, 3));
  EXPECT_EQ(data.GetPixel(7, 9), data.GetPixel(2, 1));  // clamped, as elsewhere
  EXPECT_EQ(data.GetPixel32(2, 1), Color32(0, 255, 32, 255));  // the 8-bit view clamps
  ASSERT_EQ(data.GetPixelsFloat().size(), 6u);
  EXPECT_EQ(data.GetPixelsFloat()[5], engine::Color(-4.5f, 1e6f, 0.125f, 3));

  std::vector<engine::Color> all(6, engine::Color(7, 8, 9, 10));
  EXPECT_TRUE(data.SetPixelsFloat(all));
  EXPECT_EQ(data.GetPixel(0, 0), engine::Color(7, 8, 9, 10));
  EXPECT_TRUE(data.Reinitialize(1, 1));
  EXPECT_EQ(data.GetPixel(0, 0), engine::Color(0, 0, 0, 0));

  engine::LogCapture log;
  Texture2D rgba(3, 2, TextureFormat::RGBA32, false);
  EXPECT_FALSE(rgba.SetPixelsFloat(all));  // not a float texture
  EXPECT_FALSE(data.SetPixelsFloat(all));  // six colours for one pixel
  EXPECT_TRUE(rgba.GetPixelsFloat().empty());
}

TEST(Textures, PngRoundTripKeepsPixelsAndRowOrder) {
  engine::World world;
  Texture2D tex(3, 2, TextureFormat::RGBA32, false);
  tex.SetPixel(0, 0, {1, 0, 0, 1});     // bottom-left
  tex.SetPixel(2, 1, {0, 0, 1, 0.5f});  // top-right
  tex.SetPixel(1, 1, {0, 1, 0, 1});
  const auto png = tex.EncodeToPNG();
  ASSERT_FALSE(png.empty());

  // The file's first row is the top one.
  int w, h, comp;
  unsigned char* raw = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &comp, 4);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw[2 * 4 + 2], 255);            // (2, top) is blue
  EXPECT_EQ(raw[(1 * 3 + 0) * 4 + 0], 255);  // (0, bottom) is red
  stbi_image_free(raw);

  Texture2D back(1, 1, TextureFormat::ARGB32, false);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.height(), 2);
  EXPECT_EQ(back.format(), TextureFormat::ARGB32);  // an ARGB32 texture stays ARGB32
  EXPECT_EQ(back.GetPixels32(), tex.GetPixels32());
}

TEST(Textures, JpegDecodesAsRgbAndBadBytesLeaveTheTexture) {
  engine::World world;
  std::vector<std::uint8_t> jpg;
  std::vector<std::uint8_t> rgb(8 * 8 * 3, 200);
  ASSERT_TRUE(stbi_write_jpg_to_func(Sink, &jpg, 8, 8, 3, rgb.data(), 95));
  Texture2D tex(2, 2);
  ASSERT_TRUE(tex.LoadImage(jpg));
  EXPECT_EQ(tex.format(), TextureFormat::RGB24);
  EXPECT_EQ(tex.width(), 8);
  EXPECT_NEAR(tex.GetPixel32(4, 4).r, 200, 3);

  Texture2D keep(2, 2);
  keep.SetPixel(0, 0, engine::Color::red());
  std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(keep.LoadImage(garbage));
  EXPECT_FALSE(keep.LoadImage({}));
  // A PNG head claiming 100000 x 100000 pixels is refused before anything is allocated.
  std::vector<std::uint8_t> png = Texture2D(1, 1).EncodeToPNG();
  png[16] = 0, png[17] = 1, png[18] = 0x86, png[19] = 0xA0;
  png[20] = 0, png[21] = 1, png[22] = 0x86, png[23] = 0xA0;
  EXPECT_FALSE(keep.LoadImage(png));
  // A chunk claiming a gigabyte that is not there is refused too (the decoder would size its
  // buffer by the claim).
  png = Texture2D(1, 1).EncodeToPNG();
  ASSERT_EQ(png[37], 'I');  // the data chunk follows the 33 bytes of signature and header
  png[33] = 0x40, png[34] = 0, png[35] = 0, png[36] = 0;
  EXPECT_FALSE(keep.LoadImage(png));
  EXPECT_EQ(keep.width(), 2);
  EXPECT_EQ(keep.GetPixel32(0, 0), Color32(255, 0, 0, 255));
}

// Crafted Huffman tables are refused wherever they stand (before the frame, between scans, after
// fill bytes), and a scan naming a table that was never defined reads nothing out of bounds,
// while real pictures still load.
TEST(Textures, CraftedJpegHuffmanTablesAreRefused) {
  engine::World world;
  std::vector<std::uint8_t> jpg;
  std::vector<std::uint8_t> rgb(16 * 8 * 3, 90);
  ASSERT_TRUE(stbi_write_jpg_to_func(Sink, &jpg, 16, 8, 3, rgb.data(), 80));
  // One table of 765 codes: the counts run past the ten bytes as zeros.
  const std::vector<std::uint8_t> tiny = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
  // 257 codes in a well-formed segment, behind fill bytes, in front of a real picture's frame.
  std::vector<std::uint8_t> counted = {0xFF, 0xD8, 0xFF, 0xFF, 0xC4, 0x01, 0x14, 0x10};
  for (int i = 0; i < 16; ++i) counted.push_back(i == 15 ? 17 : 16);
  counted.insert(counted.end(), 257, 0);
  counted.insert(counted.end(), jpg.begin() + 2, jpg.end());
  // The same table after the picture's scan, where a progressive picture puts its next tables.
  std::vector<std::uint8_t> late(jpg.begin(), jpg.end() - 2);
  late.insert(late.end(), counted.begin() + 2, counted.begin() + 8 + 16 + 257);
  late.insert(late.end(), {0xFF, 0xD9});

  Texture2D keep(2, 2);
  const std::vector<std::uint8_t>* refused[] = {&tiny, &counted, &late};
  for (const auto* bad : refused) {
    EXPECT_FALSE(keep.LoadImage(*bad));
    EXPECT_EQ(keep.width(), 2);
  }
  ASSERT_TRUE(keep.LoadImage(jpg));
  EXPECT_EQ(keep.width(), 16);

  // Without its table segments the scan names tables that do not exist.
  std::vector<std::uint8_t> untabled(jpg.begin(), jpg.begin() + 2);
  for (std::size_t p = 2; p + 4 <= jpg.size();) {
    const std::size_t len = 2 + (std::size_t{jpg[p + 2]} << 8 | jpg[p + 3]);
    if (jpg[p + 1] == 0xDA) {
      untabled.insert(untabled.end(), jpg.begin() + static_cast<std::ptrdiff_t>(p), jpg.end());
      break;
    }
    if (jpg[p + 1] != 0xC4)
      untabled.insert(untabled.end(), jpg.begin() + static_cast<std::ptrdiff_t>(p),
                      jpg.begin() + static_cast<std::ptrdiff_t>(p + len));
    p += len;
  }
  ASSERT_LT(untabled.size(), jpg.size());
  Texture2D other(2, 2);
  // The decoder falls back on the standard tables, which this picture was written with.
  ASSERT_TRUE(other.LoadImage(untabled));
  EXPECT_NEAR(other.GetPixel32(3, 3).r, 90, 3);
}

TEST(Textures, ReadPixelsFromTheActiveTargetClipsOutsideParts) {
  engine::World world;
  auto rt = engine::RenderTexture::Create(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      rt->SetPixel(x, y, Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255));

  engine::LogCapture log;
  Texture2D tex(2, 2, TextureFormat::RGBA32, false);
  tex.ReadPixels({1, 1, 2, 2}, 0, 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "without an active render target"));
  EXPECT_EQ(tex.GetPixel32(0, 0), Color32(0, 0, 0, 0));

  engine::RenderTexture::set_active(rt.get());
  tex.ReadPixels({1, 2, 2, 2}, 0, 0);
  EXPECT_EQ(tex.GetPixel32(0, 0), Color32(1, 2, 0, 255));
  EXPECT_EQ(tex.GetPixel32(1, 1), Color32(2, 3, 0, 255));

  log.Clear();
  tex.ReadPixels({3, 3, 2, 2}, 0, 0);  // only (3, 3) lies inside
  EXPECT_EQ(tex.GetPixel32(0, 0), Color32(3, 3, 0, 255));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Trying to read pixel out of bounds"));

  engine::DestroyImmediate(rt.get());
  EXPECT_EQ(engine::RenderTexture::active(), nullptr);
}

TEST(Sprites, RectPivotAndUnitsAndRefusedRectangles) {
  engine::World world;
  auto tex = Texture2D::Create(64, 32);
  auto sprite = engine::Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0}, 32);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->pivot(), engine::Vector2(32, 0));
  EXPECT_EQ(sprite->texture(), tex.get());
  EXPECT_EQ(sprite->bounds().size(), engine::Vector3(2, 1, 0));
  EXPECT_EQ(sprite->bounds().center, engine::Vector3(0, 0.5f, 0));

  engine::LogCapture log;
  EXPECT_FALSE(engine::Sprite::Create(tex, {32, 0, 64, 32}));
  EXPECT_FALSE(engine::Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f}, 0));
  EXPECT_FALSE(engine::Sprite::Create(nullptr, {0, 0, 8, 8}));
}

}  // namespace
