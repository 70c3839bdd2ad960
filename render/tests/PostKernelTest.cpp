// What the post shaders compute where their pictures are read, against references computed
// here, and the tone-mapping effect's table and pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/RenderLog.h"
#include "engine/Screen.h"
#include "render/TonemappingColorGrading.h"
#include "render/XPostExtraUtility.h"
#include "render/XPostUtility.h"
#include "render/tests/RenderTestKit.h"

namespace {

using engine::Color32;
using engine::RenderTexture;

// Puts the shaders the post materials are looked up by into the engine's set, so that the
// utilities' materials can be made without a bundle. The tests draw through the pool and the
// utilities, then compare the pixels read back with values worked out on the CPU by the helpers
// below.
struct PostKernels : rendertest::RenderFixture {
  PostKernels() {
    // Two passes each, because the blur is drawn with pass 1 and then pass 0. The base fixture's
    // destructor resets the engine set, so these last for one test.
    for (const char* name : {"QV/PostProcess/MultiTap", "QV/PostProcess/GaussianBlur", "QV/PostProcess/Clear",
                             "QV/PostProcess/BlitAlpha"})
      engine::Shader::AddToEngineSet(engine::Shader::Create(name, {"_MainTex"}, 2));
  }
  // A picture with detail in every channel.
  static std::shared_ptr<RenderTexture> Noise(int w, int h) {
    auto rt = RenderTexture::Create(w, h, 0);
    // A fixed seed gives the same picture in each run; the unsigned arithmetic below wraps modulo
    // 2^32 by definition.
    std::uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        s = s * 1103515245u + 12345u;
        // Alpha starts at bit 4, so its upper four bits are blue's lower four; the other channels
        // share no bits.
        rt->SetPixel(x, y, Color32(static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16),
                                   static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s >> 4)));
      }
    return rt;
  }
};

// Bilinear with clamped edges, in doubles.
std::array<double, 4> Bilinear(const std::vector<Color32>& px, int w, int h, double u, double v) {
  // Texel centres lie at half steps, hence the 0.5: with w = 9 and u = 0.125, fx is 0.625, which
  // is texel 0 with weight 0.375 and texel 1 with 0.625.
  const double fx = u * w - 0.5, fy = v * h - 0.5;
  // Floor and not a bare cast: at u = 0, fx is -0.5, which must give texel -1 and weight 0.5. A
  // cast would give texel 0 and a negative weight.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double tx = fx - x0, ty = fy - y0;
  // Each fetch is clamped by itself, so x0 = -1 or x0 + 1 = w reads the edge texel again.
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]; };
  std::array<double, 4> out{};
  for (int c = 0; c < 4; ++c) {
    auto ch = [&](Color32 p) { return c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a; };
    const double bottom = ch(at(x0, y0)) * (1 - tx) + ch(at(x0 + 1, y0)) * tx;
    const double top = ch(at(x0, y0 + 1)) * (1 - tx) + ch(at(x0 + 1, y0 + 1)) * tx;
    // Left unrounded, so that the caller can average several samples and round once.
    out[c] = bottom * (1 - ty) + top * ty;
  }
  return out;
}

// The 1 4 6 4 1 blur along one direction, clamped, rounded half up.
std::vector<Color32> Blur(const std::vector<Color32>& px, int w, int h, bool vertical) {
  // A picture of its own, since writing into the input would feed blurred texels to their
  // neighbours.
  std::vector<Color32> out(px.size());
  const int weights[5] = {1, 4, 6, 4, 1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int k = -2; k <= 2; ++k) {
        // At x = 0 the steps -2, -1 and 0 all read texel 0, which then weighs 1 + 4 + 6 = 11 of
        // 16.
        const int sx = vertical ? x : std::clamp(x + k, 0, w - 1), sy = vertical ? std::clamp(y + k, 0, h - 1) : y;
        const Color32 p = px[static_cast<std::size_t>(sy) * w + sx];
        sum[0] += weights[k + 2] * p.r;
        sum[1] += weights[k + 2] * p.g;
        sum[2] += weights[k + 2] * p.b;
        sum[3] += weights[k + 2] * p.a;
      }
      // The weights add up to 16, so adding 8 first rounds half up: a sum of 24, or 1.5, becomes
      // 32 / 16 = 2. The largest sum gives (4080 + 8) / 16 = 255, which still fits the byte.
      out[static_cast<std::size_t>(y) * w + x] =
          Color32(static_cast<std::uint8_t>((sum[0] + 8) / 16), static_cast<std::uint8_t>((sum[1] + 8) / 16),
                  static_cast<std::uint8_t>((sum[2] + 8) / 16), static_cast<std::uint8_t>((sum[3] + 8) / 16));
    }
  return out;
}

TEST_F(PostKernels, FourTapDownSampleThenGaussianRoundsMatchTheReference) {
  auto src = Noise(9, 7);
  const std::vector<Color32> before = src->pixels();
  auto& pool = XPostRTPool::Instance();
  auto small = pool.TakeDownSampleRT(src.get(), 0.5f);  // 4 x 4: 4.5 and 3.5 go to the even neighbour
  ASSERT_EQ(small->width(), 4);
  ASSERT_EQ(small->height(), 4);
  // A copy, because the blur rounds below write back into the same texture.
  const std::vector<Color32> tapped = small->pixels();

  // Four taps at (+-1, +-1) source texels around each destination texel's centre; float against
  // double may differ by one at a rounding edge.
  const engine::Vector2 taps[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      std::array<double, 4> sum{};
      for (const auto& t : taps) {
        // The centre is in destination texels and the offset in source texels, hence the two
        // divisors. For x = 0 and a tap of +1 that is 1.125 + 1 = 2.125 source texels, between
        // texels 1 and 2 with weight 0.625 on the second.
        auto s = Bilinear(before, 9, 7, (x + 0.5) / 4 + t.x / 9.0, (y + 0.5) / 4 + t.y / 7.0);
        for (int c = 0; c < 4; ++c) sum[c] += s[c] / 4;
      }
      const Color32 got = tapped[static_cast<std::size_t>(y) * 4 + x];
      const int channels[4] = {got.r, got.g, got.b, got.a};
      for (int c = 0; c < 4; ++c) EXPECT_LE(std::abs(channels[c] - std::lround(sum[c])), 1) << x << "," << y;
    }

  // Rounds of pass 1 (horizontal) and pass 0 (vertical), as the camera shot runs them.
  auto spare = pool.TakeRT("spare", small.get());
  auto blur = XPostUtility::BlurGaussianMat();
  for (int round = 0; round < 2; ++round) {
    engine::Graphics::Blit(small.get(), spare.get(), blur.get(), 1);
    engine::Graphics::Blit(spare.get(), small.get(), blur.get(), 0);
  }
  std::vector<Color32> blurred = tapped;
  // The inner call is the horizontal pass, as in the drawing. Each pass rounds to bytes, so
  // swapping the two could change the result, and the comparison below allows no difference.
  for (int round = 0; round < 2; ++round) blurred = Blur(Blur(blurred, 4, 4, false), 4, 4, true);
  EXPECT_EQ(small->pixels(), blurred);
  pool.Clear();
}

TEST_F(PostKernels, ClearAndBlitAlpha) {
  auto src = Noise(3, 3), dst = RenderTexture::Create(3, 3, 0);
  engine::Graphics::Blit(src.get(), dst.get(), XPostUtility::BlitAlphaMat().get(), 0);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(dst->pixels()[i].a, 255);
    EXPECT_EQ(dst->pixels()[i].g, src->pixels()[i].g);
  }
  // No source is given. The pixels had alpha 255 after the blit above, so a zero alpha shows that
  // the clear pass wrote them.
  engine::Graphics::Blit(nullptr, dst.get(), XPostUtility::ClearMat().get(), 0);
  EXPECT_EQ(dst->GetPixel(2, 2), Color32(0, 0, 0, 0));
}

// A camera on a 4 x 4 screen carrying the effect, which Get supplies for the bare new object. The
// tests change settings through the setters, then either bake the table and read it or step the
// world and read what was recorded.
struct Tonemapping : rendertest::RenderFixture {
  engine::Camera* cam = nullptr;
  PostExtra::TonemappingColorGrading* effect = nullptr;
  Tonemapping() {
    engine::Screen::SetSize(4, 4);
    cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    // With a solid background the picture has one known colour, which the pass test compares with
    // the back buffer.
    cam->set_clearFlags(engine::CameraClearFlags::SolidColor);
    effect = XPostExtraUtility::Get(cam->gameObject());
  }
};

TEST_F(Tonemapping, NeutralSettingsBakeTheIdentityTable) {
  ASSERT_NE(effect, nullptr);
  // Passing false only looks: it finds the component already there, and answers null for an object
  // without one.
  EXPECT_EQ(XPostExtraUtility::Get(cam->gameObject(), false), effect);
  EXPECT_EQ(XPostExtraUtility::Get(engine::GameObject::Create("bare"), false), nullptr);
  effect->BakeLUT();
  const auto& lut = effect->bakedLut();
  const int n = effect->lutSize();
  // The cube is laid out as a strip: blue picks the slice, red runs along x inside it and green is
  // the row, so an entry lies at (b * n + r, g).
  ASSERT_EQ(lut->width(), n * n);
  ASSERT_EQ(lut->height(), n);
  for (int b = 0; b < n; b += 5)
    for (int g = 0; g < n; g += 3)
      for (int r = 0; r < n; r += 2) {
        // Spreads 0 to n - 1 over 0 to 255: with n = 32, step 16 is 131.6 and so 132.
        auto expect = [&](int v) { return static_cast<std::uint8_t>(std::lround(v * 255.0 / (n - 1))); };
        ASSERT_EQ(lut->GetPixel32(b * n + r, g), Color32(expect(r), expect(g), expect(b), 255)) << r << g << b;
      }
}

TEST_F(Tonemapping, GradingAndAUserTableChangeTheTable) {
  // This is a copy; changes to it reach the effect only through the setter.
  auto grading = effect->colorGrading();
  grading.enabled = true;
  grading.saturation = 0;  // grey: every texel of a slice's diagonal keeps its luma in each channel
  effect->set_colorGrading(grading);
  effect->BakeLUT();
  const Color32 c = effect->bakedLut()->GetPixel32(31, 0);  // pure red
  EXPECT_EQ(c.r, c.g);
  EXPECT_EQ(c.g, c.b);
  // Pure red keeps just its luma share, 0.2126 * 255 = 54.2, so 54 in each channel.
  EXPECT_EQ(c.r, std::lround(0.2126 * 255));

  // A user table that maps everything to white, at half strength, on a neutral grading.
  effect->set_colorGrading({});
  // A strip of the same layout with n = 2: 4 wide and 2 high. The 5 x 2 one further down fits no
  // such n and is refused.
  auto user = engine::Texture2D::Create(4, 2, engine::TextureFormat::RGBA32, false);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) user->SetPixel(x, y, engine::Color::white());
  EXPECT_TRUE(effect->validUserLutSize());
  effect->set_lut({true, user, 0.5f});
  effect->BakeLUT();
  // Black moved halfway to white is 127.5, rounded up to 128; alpha stays full.
  EXPECT_EQ(effect->bakedLut()->GetPixel32(0, 0), Color32(128, 128, 128, 255));
  effect->set_lut({true, engine::Texture2D::Create(5, 2), 1});
  EXPECT_FALSE(effect->validUserLutSize());
  EXPECT_TRUE(effect->isGammaColorSpace());
  EXPECT_TRUE(effect->validRenderTextureFormat());
  EXPECT_FALSE(PostExtra::TonemappingColorGrading::LUTSettings::defaultSettings().enabled);
}

TEST_F(Tonemapping, ItsPassIsRecordedOnItsShaderWithWhatIsSwitchedOn) {
  auto tone = effect->tonemapping();
  tone.enabled = true;
  tone.tonemapper = PostExtra::TonemappingColorGrading::Tonemapper::ACES;
  tone.exposure = 1.5f;
  effect->set_tonemapping(tone);
  // Taken after the settings are in place, so that the search covers only what the next step
  // records.
  const long long mark = engine::RenderLog::appended();
  world.Step(0.02);
  const engine::RenderRecord* pass = nullptr;
  for (const engine::RenderRecord* r : engine::RenderLog::Since(mark))
    if (r->shader == "Hidden/TonemappingColorGrading") pass = r;
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->pass, 0);
  EXPECT_EQ(pass->destination, "BackBuffer");
  // The whole list is compared, so a keyword from a part left switched off would fail here.
  EXPECT_EQ(pass->keywords, std::vector<std::string>{"TONEMAPPING_ACES"});
  EXPECT_EQ(pass->properties->GetFloat("_Exposure"), 1.5f);
  EXPECT_EQ(pass->properties->GetTexture("_InternalLutTex"), effect->bakedLut().get());
  // Without a kernel the picture goes on as it was.
  EXPECT_EQ(engine::Graphics::backBuffer()->GetPixel(0, 0), Color32(cam->backgroundColor()));

  effect->set_enabled(false);
  // A fresh mark, otherwise the pass recorded above would be found again.
  const long long off = engine::RenderLog::appended();
  world.Step(0.02);
  for (const engine::RenderRecord* r : engine::RenderLog::Since(off)) EXPECT_NE(r->shader, "Hidden/TonemappingColorGrading");
}

}  // namespace
