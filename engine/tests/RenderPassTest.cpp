// Passes over render targets: what each leaves in its destination, what it records, and that a
// picture nobody reads costs no pixel work.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/PixelImage.h"
#include "engine/RenderLog.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "engine/ShaderKernels.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

using engine::Color32;
using engine::Graphics;
using engine::RenderTexture;

// A kernel of the tests' own: every pixel the inverse of the source's, alpha kept, plus the
// material's "_Add" in red; registered for one test shader and taken away again.
struct InvertKernel {
  // The kernel is registered for as long as this object lives, so a test declares it before its
  // first pass and later tests do not find it.
  InvertKernel() {
    engine::ShaderKernels::Register("Test/Invert", [](const engine::KernelInput& in, std::vector<Color32>& out) {
      std::vector<Color32> src;
      // Brings the source to the destination's size first, so one index serves both pictures.
      engine::ShaderKernels::Resample(*in.source, in.width, in.height, src);
      const int add = static_cast<int>(in.properties->GetFloat("_Add"));
      // With red 40 and an "_Add" of 5 the result is 255 - 40 + 5 = 220. The cast to a byte does
      // not clamp, so sums need to stay within 0 to 255.
      for (std::size_t i = 0; i < src.size(); ++i)
        out[i] = Color32(static_cast<std::uint8_t>(255 - src[i].r + add), static_cast<std::uint8_t>(255 - src[i].g),
                         static_cast<std::uint8_t>(255 - src[i].b), src[i].a);
    });
  }
  ~InvertKernel() { engine::ShaderKernels::Unregister("Test/Invert"); }
};

// The name matters because the render log identifies a pass's source and destination by it.
std::shared_ptr<RenderTexture> Target(int w, int h, const char* name) {
  auto rt = RenderTexture::Create(w, h, 0);
  rt->set_name(name);
  return rt;
}

// Red grows by 40 a column and green by 40 a row, so pixels differ from each other; with byte
// values this works up to index 6. Blue 7 and alpha 200 are constant, so one inversion gives 248
// and 200.
std::shared_ptr<RenderTexture> Ramp(int w, int h) {
  auto rt = Target(w, h, "ramp");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rt->SetPixel(x, y, Color32(static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40), 7, 200));
  return rt;
}

TEST(RenderPasses, PlainBlitSharesSameSizeAndFiltersBetweenSizes) {
  engine::World world;
  auto src = Target(2, 1, "src");
  src->SetPixel(0, 0, Color32(0, 0, 0, 255));
  src->SetPixel(1, 0, Color32(200, 100, 40, 255));
  auto same = Target(2, 1, "same");
  Graphics::Blit(src.get(), same.get());
  EXPECT_EQ(same->image(), src->image());  // one picture, shared
  EXPECT_EQ(RenderTexture::active(), same.get());

  // 2 -> 4 texels: centres at 0.25, 0.75, 1.25, 1.75 source texels, clamped at the edges.
  auto wide = Target(4, 1, "wide");
  Graphics::Blit(src.get(), wide.get());
  // Source centres lie at 0.5 and 1.5. The target's second centre at 0.75 is a quarter of the way
  // between them, so red is 0.25 * 200 = 50; the third is three quarters of the way, 150. The
  // outer two lie beyond the source centres and take the edge colours.
  std::vector<Color32> expected = {Color32(0, 0, 0, 255), Color32(50, 25, 10, 255), Color32(150, 75, 30, 255),
                                   Color32(200, 100, 40, 255)};
  EXPECT_EQ(wide->pixels(), expected);

  // A write to a shared picture changes only the writer.
  same->SetPixel(0, 0, Color32(9, 9, 9, 9));
  EXPECT_EQ(src->GetPixel(0, 0), Color32(0, 0, 0, 255));

  // Reading and writing single pixels adds no record, so the newest one is still the blit to the
  // wide target.
  const engine::RenderRecord* r = engine::RenderLog::last();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, engine::RenderPassKind::Blit);
  EXPECT_EQ(r->source, "src");
  EXPECT_EQ(r->destination, "wide");
  EXPECT_EQ(r->shader, "Hidden/BlitCopy");
  EXPECT_EQ(r->frame, engine::Time::frameCount());
}

TEST(RenderPasses, KernelRunsOnFirstReadWithTheValuesOfItsPass) {
  engine::World world;
  InvertKernel kernel;
  auto mat = engine::Material::Create(engine::Shader::Create("Test/Invert", {"_MainTex", "_Add"}, 2));
  mat->EnableKeyword("K1");
  mat->SetFloat("_Add", 5);
  auto src = Ramp(3, 2), dst = Target(3, 2, "dst");
  // The count is a running total shared by all pictures, so only its change from here on means
  // anything.
  const long long computed = engine::PixelImage::computeCount();
  Graphics::Blit(src.get(), dst.get(), mat.get(), 1);
  mat->SetFloat("_Add", 90);  // after the pass: not what it draws with
  EXPECT_EQ(engine::PixelImage::computeCount(), computed);
  // This first read is what runs the kernel. Red is 255 - 40 + 5 = 220, with the 5 from the time
  // of the pass and not the later 90.
  EXPECT_EQ(dst->GetPixel(1, 1), Color32(255 - 40 + 5, 255 - 40, 248, 200));
  EXPECT_EQ(engine::PixelImage::computeCount(), computed + 1);

  const engine::RenderRecord& r = *engine::RenderLog::last();
  EXPECT_EQ(r.kind, engine::RenderPassKind::BlitMaterial);
  EXPECT_EQ(r.shader, "Test/Invert");
  EXPECT_EQ(r.pass, 1);
  EXPECT_EQ(r.keywords, std::vector<std::string>{"K1"});
  ASSERT_NE(r.properties, nullptr);
  // The record keeps its own values too, so the later change to the material does not reach it.
  EXPECT_EQ(r.properties->GetFloat("_Add"), 5);
  EXPECT_EQ(r.properties->GetTexture("_MainTex"), src.get());  // the source became the main texture
}

TEST(RenderPasses, PassesWithoutKernelHandTheirSourceOn) {
  engine::World world;
  auto mat = engine::Material::Create("QV/Unknown/Effect");
  auto src = Ramp(4, 4), dst = Target(4, 4, "dst"), small = Target(2, 2, "small");
  Graphics::Blit(src.get(), dst.get(), mat.get(), 0);
  // Without a kernel, a material pass between equal sizes shares the picture just as a plain blit
  // does.
  EXPECT_EQ(dst->image(), src->image());
  const std::array<engine::Vector2, 2> taps = {engine::Vector2(-1, 0), engine::Vector2(1, 0)};
  // The sizes differ here, so the source is resampled. The taps go into the record but do not
  // alter the pixels.
  Graphics::BlitMultiTap(src.get(), small.get(), mat.get(), taps);
  std::vector<Color32> resampled;
  engine::ShaderKernels::Resample(*src->image(), 2, 2, resampled);
  EXPECT_EQ(small->pixels(), resampled);
  EXPECT_EQ(engine::RenderLog::last()->taps, std::vector<engine::Vector2>(taps.begin(), taps.end()));
  // A pass with no source leaves the destination as it was.
  auto before = dst->image();
  Graphics::Blit(nullptr, dst.get(), mat.get(), 0);
  EXPECT_EQ(dst->image(), before);
}

TEST(RenderPasses, LongChainsOfUnreadPassesAreBounded) {
  engine::World world;
  InvertKernel kernel;
  auto mat = engine::Material::Create(engine::Shader::Create("Test/Invert"));
  auto a = Ramp(2, 2), b = Target(2, 2, "b");
  // Each round reads the result of the one before; after the swap the newest picture is in a.
  for (int i = 0; i < 101; ++i) {
    Graphics::Blit(a.get(), b.get(), mat.get(), 0);
    std::swap(a, b);
  }
  // Has to be checked before the pixel is read, because reading computes the picture and ends the
  // chain.
  EXPECT_LE(a->image()->depth(), engine::PixelImage::kMaxPendingDepth);
  // An odd number of inversions.
  EXPECT_EQ(a->GetPixel(1, 0), Color32(255 - 40, 255, 248, 200));
}

TEST(RenderPasses, CopyTextureAndTheScreen) {
  engine::World world;
  // Gives the back buffer the texture's size, which the copy below requires.
  engine::Screen::SetSize(8, 4);
  auto tex = engine::Texture2D::Create(8, 4, engine::TextureFormat::RGBA32, false);
  tex->SetPixel(3, 2, engine::Color::red());
  Graphics::CopyTexture(tex.get(), Graphics::backBuffer());
  EXPECT_EQ(Graphics::backBuffer()->GetPixel(3, 2), Color32(255, 0, 0, 255));
  EXPECT_EQ(engine::RenderLog::last()->destination, "BackBuffer");

  auto other = Target(2, 2, "other");
  Graphics::Blit(other.get(), nullptr);  // null: the screen
  EXPECT_EQ(engine::RenderLog::last()->destination, "BackBuffer");
  // Drawing to the screen leaves no active target, although the log names the back buffer as the
  // destination.
  EXPECT_EQ(RenderTexture::active(), nullptr);

  // Sizes must match.
  Graphics::CopyTexture(other.get(), tex.get());
  // Copying 2 x 2 into 8 x 4 is refused and the red pixel stays.
  EXPECT_EQ(tex->GetPixel(3, 2), engine::Color::red());
}

TEST(RenderPasses, ImmediateQuadRecordsItsVerticesAndDrawsTheMainTexture) {
  engine::World world;
  InvertKernel kernel;
  auto mat = engine::Material::Create(engine::Shader::Create("Test/Invert", {}, 2));
  auto src = Ramp(2, 2), dst = Target(2, 2, "dst");
  mat->set_mainTexture(src);
  // Immediate drawing takes no destination argument; it goes to whichever target is active.
  RenderTexture::set_active(dst.get());
  // Saved before the projection is replaced, so that the pop below brings the identity back.
  engine::GL::PushMatrix();
  engine::GL::LoadOrtho();
  // The shader has two passes, numbered 0 and 1, so 2 is refused.
  EXPECT_FALSE(mat->SetPass(2));
  ASSERT_TRUE(mat->SetPass(1));
  engine::GL::Begin(engine::GL::QUADS);
  // A texture coordinate must come before its vertex, which takes the one set last.
  engine::GL::TexCoord2(0, 0);
  engine::GL::Vertex3(0, 0, 3);
  engine::GL::TexCoord2(1, 1);
  engine::GL::Vertex3(1, 1, 1);
  engine::GL::End();
  engine::GL::PopMatrix();
  EXPECT_TRUE(engine::GL::projection().isIdentity());

  const engine::RenderRecord& r = *engine::RenderLog::last();
  EXPECT_EQ(r.kind, engine::RenderPassKind::Immediate);
  EXPECT_EQ(r.mode, engine::GL::QUADS);
  EXPECT_EQ(r.pass, 1);
  EXPECT_EQ(r.destination, "dst");
  EXPECT_EQ(r.source, "ramp");
  EXPECT_EQ(r.vertices, (std::vector<engine::Vector3>{{0, 0, 3}, {1, 1, 1}}));
  EXPECT_EQ(r.uvs, (std::vector<engine::Vector2>{{0, 0}, {1, 1}}));
  EXPECT_EQ(dst->GetPixel(0, 0), Color32(255, 255, 248, 200));
}

TEST(RenderPasses, TheLogKeepsItsNewestRecords) {
  engine::World world;
  // The capacity is shared by the whole log, so the old value is kept and put back at the end.
  const std::size_t capacity = engine::RenderLog::capacity();
  engine::RenderLog::set_capacity(3);
  auto a = Target(1, 1, "a");
  const long long mark = engine::RenderLog::appended();
  for (int i = 0; i < 5; ++i) {
    // Renaming before each pass makes the records distinguishable; each keeps the name as it was
    // at that time.
    a->set_name("n" + std::to_string(i));
    Graphics::Blit(a.get(), a.get());
  }
  EXPECT_EQ(engine::RenderLog::size(), 3u);
  EXPECT_EQ(engine::RenderLog::appended() - mark, 5);
  // The total counts records already dropped as well, so a mark stays usable. Five records follow
  // it, and skipping three leaves n3 and n4.
  auto since = engine::RenderLog::Since(mark + 3);
  ASSERT_EQ(since.size(), 2u);
  EXPECT_EQ(since[0]->source, "n3");
  EXPECT_EQ(since[1]->source, "n4");
  engine::RenderLog::set_capacity(capacity);
}

}  // namespace
