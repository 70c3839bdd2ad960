// Rendering passes against plain loops in the same run:
// - a post-processing frame of 20 material passes at 1080 x 1920 whose pictures nobody reads
//   (pool take, 20 blits swapping two targets, pool clear) beside a plain loop appending the same
//   20 render-log records (each with its material snapshot and keywords): what a pass costs
//   beyond its record (goal: within 2x);
// - a four-tap blit and five rounds of the two Gaussian passes on 256 x 256, read back, beside a
//   plain loop doing the same four-tap filter and separable convolution on arrays (goal: at least
//   0.7 of its speed, so plain/ours >= 0.7).
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/RenderLog.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "engine/Shader.h"
#include "engine/ShaderKernels.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "render/XPostKernels.h"
#include "render/XPostRTPool.h"

namespace {

using engine::Color32;

// Both the record loop and the blit loop use this count, so the two times cover the same number of
// passes and can be divided directly.
constexpr int kPasses = 20;

// Both sides of the first ratio build their material here, so the properties copied for each
// record are alike. Adding or removing a property changes the cost of both loops.
std::shared_ptr<engine::Material> EffectMaterial() {
  auto mat = engine::Material::Create(
      engine::Shader::Create("QV/PostProcess/Saturation", {"_MainTex", "_Saturation", "_Tint"}, 1));
  mat->SetFloat("_Saturation", 0.5f);
  mat->SetColor("_Tint", {1, 0.9f, 0.8f, 1});
  mat->SetVector("_Params", {1, 2, 3, 4});
  mat->EnableKeyword("SATURATION_ON");
  return mat;
}

void BM_Plain_AppendLogRecords(benchmark::State& st) {
  engine::World world;
  auto mat = EffectMaterial();
  auto tex = engine::RenderTexture::Create(1080, 1920);
  mat->SetTexture("_MainTex", tex);
  // The log lives outside the timed loop and keeps growing across iterations. Once it reaches the
  // capacity, each append also pays for dropping the oldest record.
  std::deque<engine::RenderRecord> log;
  const std::string src = "CameraTarget", dst = "XPostWorker";
  for (auto _ : st) {
    for (int i = 0; i < kPasses; ++i) {
      engine::RenderRecord r;
      r.frame = engine::Time::frameCount();
      r.kind = engine::RenderPassKind::BlitMaterial;
      // The names alternate as the swapped targets do: pass 0 goes from CameraTarget to
      // XPostWorker, pass 1 goes back.
      r.source = i % 2 ? dst : src;
      r.sourceId = 1;
      r.destination = i % 2 ? src : dst;
      r.destinationId = 2;
      r.shader = mat->shaderName();
      r.pass = 0;
      r.keywords = mat->shaderKeywords();
      // Each record gets a freshly allocated snapshot, so this copy is part of the reference cost
      // and must stay inside the loop.
      r.properties = std::make_shared<const engine::PropertySnapshot>(mat->properties().Snapshot());
      // Room is made before the append, so the log never holds more than kDefaultCapacity records.
      if (log.size() >= engine::RenderLog::kDefaultCapacity) log.pop_front();
      log.push_back(std::move(r));
    }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kPasses);
}

void BM_Passes_UnreadFrame(benchmark::State& st) {
  // Declared first, so it is destroyed after the material and the camera texture below.
  engine::World world;
  engine::Screen::SetSize(1080, 1920);
  auto mat = EffectMaterial();
  auto camera = engine::RenderTexture::Create(1080, 1920);
  camera->set_name("CameraTarget");
  camera->Fill(Color32(40, 80, 120, 255));
  XPostRTPool& pool = XPostRTPool::Instance();
  for (auto _ : st) {
    engine::RenderTexture* src = camera.get();
    // Only a raw pointer is kept, so the loop relies on the pool to hold this target. Clear() must
    // therefore come after the last blit.
    engine::RenderTexture* work = pool.TakeRT("XPostWorker", src).get();
    for (int i = 0; i < kPasses; ++i) {
      engine::Graphics::Blit(src, work, mat.get(), 0);
      // The target just written becomes the source of the next pass. With 20 passes, pass 0 writes
      // the work target and pass 19 writes the camera texture, so each frame starts from the
      // camera texture the previous frame drew into.
      std::swap(src, work);
    }
    pool.Clear();
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kPasses);
}

constexpr int kSide = 256;
constexpr int kRounds = 5;
// Offsets in texels, one step along each diagonal. The plain filter and BlitMultiTap get the same
// array, which keeps the two filters comparable.
const std::array<engine::Vector2, 4> kTaps = {engine::Vector2(-1, -1), engine::Vector2(-1, 1), engine::Vector2(1, 1),
                                              engine::Vector2(1, -1)};

// A linear congruential generator with a fixed seed, so both benchmarks filter the same picture in
// every run. The unsigned arithmetic wraps at 32 bits by design.
std::vector<Color32> Noise() {
  std::vector<Color32> px(static_cast<std::size_t>(kSide) * kSide);
  std::uint32_t s = 7;
  for (Color32& c : px) {
    s = s * 1103515245u + 12345u;
    // The three upper bytes are used because the low bits of such a generator repeat quickly. The
    // first step gives s = 3429651764, hence the pixel (204, 108, 85, 255).
    c = Color32(static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16),
                static_cast<std::uint8_t>(s >> 8), 255);
  }
  return px;
}

// The plain loops: a four-tap bilinear filter and the 1 4 6 4 1 convolution, on arrays.
void PlainFourTap(const std::vector<Color32>& in, std::vector<Color32>& out) {
  const float texel = 1.0f / kSide;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (const auto& t : kTaps) {
        // Pixel centre plus offset, taken to 0..1 and back to pixel units. For x = 10 and t.x = -1
        // this is (10.5 - 1) - 0.5 = 9, so tx is 0 and the tap falls on a pixel centre; the full
        // bilinear mix is computed all the same.
        const float fx = ((x + 0.5f) * texel + t.x * texel) * kSide - 0.5f;
        const float fy = ((y + 0.5f) * texel + t.y * texel) * kSide - 0.5f;
        const float x0f = std::floor(fx), y0f = std::floor(fy), tx = fx - x0f, ty = fy - y0f;
        // Clamping comes after the floor, so taps outside the picture repeat the edge. For x = 0
        // and t.x = -1, fx is -1 and both x0 and x1 become 0.
        const int x0 = std::clamp(static_cast<int>(x0f), 0, kSide - 1), x1 = std::clamp(static_cast<int>(x0f) + 1, 0, kSide - 1);
        const int y0 = std::clamp(static_cast<int>(y0f), 0, kSide - 1), y1 = std::clamp(static_cast<int>(y0f) + 1, 0, kSide - 1);
        const Color32 a = in[y0 * kSide + x0], b = in[y0 * kSide + x1], c = in[y1 * kSide + x0], d = in[y1 * kSide + x1];
        auto mix = [&](float p, float q, float r, float s) {
          const float lo = p + (q - p) * tx, hi = r + (s - r) * tx;
          return lo + (hi - lo) * ty;
        };
        sum[0] += mix(a.r, b.r, c.r, d.r);
        sum[1] += mix(a.g, b.g, c.g, d.g);
        sum[2] += mix(a.b, b.b, c.b, d.b);
        sum[3] += mix(a.a, b.a, c.a, d.a);
      }
      // Averages the four taps and rounds halves up: taps of 10, 10, 11 and 11 sum to 42, and 10.5
      // becomes 11.
      auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v * 0.25f)), 0, 255)); };
      out[y * kSide + x] = Color32(ch(sum[0]), ch(sum[1]), ch(sum[2]), ch(sum[3]));
    }
}

// Runs one direction of the separable filter. The two vectors must be different, since each pixel
// reads neighbours that an in-place pass would already have overwritten. The byte view relies on
// Color32 being four one-byte channels.
void PlainBlur(const std::vector<Color32>& in, std::vector<Color32>& out, bool vertical) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(in.data());
  auto* d = reinterpret_cast<std::uint8_t*>(out.data());
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Gives the byte offset of the sample k steps away along the chosen axis, repeating the
      // edge. At x = 0 the samples -2, -1 and 0 are all column 0, which then carries 11 of the 16
      // weights.
      auto at = [&](int k) {
        const int sx = vertical ? x : std::clamp(x + k, 0, kSide - 1);
        const int sy = vertical ? std::clamp(y + k, 0, kSide - 1) : y;
        return static_cast<std::size_t>(sy * kSide + sx) * 4;
      };
      const std::size_t m2 = at(-2), m1 = at(-1), c0 = at(0), p1 = at(1), p2 = at(2);
      // The weights add up to 16, so adding 8 and shifting by 4 divides with rounding. Samples 0,
      // 0, 0, 160, 160 give (640 + 160 + 8) >> 4 = 50. A flat 255 gives 4088 >> 4 = 255, so no
      // clamp is needed.
      for (int c = 0; c < 4; ++c)
        d[c0 + c] = static_cast<std::uint8_t>((s[m2 + c] + 4u * s[m1 + c] + 6u * s[c0 + c] + 4u * s[p1 + c] + s[p2 + c] + 8u) >> 4);
    }
}

void BM_Plain_FourTapAndGaussian(benchmark::State& st) {
  const std::vector<Color32> src = Noise();
  std::vector<Color32> a(src.size()), b(src.size());
  for (auto _ : st) {
    PlainFourTap(src, a);
    // Each round goes from a to b and back, so the result always ends in a. The source stays
    // unwritten, and every iteration starts from the same picture.
    for (int r = 0; r < kRounds; ++r) {
      PlainBlur(a, b, false);
      PlainBlur(b, a, true);
    }
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kSide * kSide);
}

void BM_Kernels_FourTapAndGaussian(benchmark::State& st) {
  engine::World world;
  XPostKernels::Register();
  auto tap = engine::Material::Create(engine::Shader::Create("QV/PostProcess/MultiTap", {"_MainTex"}, 1));
  auto blur = engine::Material::Create(engine::Shader::Create("QV/PostProcess/GaussianBlur", {"_MainTex"}, 2));
  auto src = engine::RenderTexture::Create(kSide, kSide, 0);
  // The same noise as in the plain loop, set once before timing starts.
  src->SetImage(engine::PixelImage::FromPixels(kSide, kSide, Noise()));
  auto a = engine::RenderTexture::Create(kSide, kSide, 0), b = engine::RenderTexture::Create(kSide, kSide, 0);
  std::size_t sum = 0;
  for (auto _ : st) {
    engine::Graphics::BlitMultiTap(src.get(), a.get(), tap.get(), kTaps);
    // Same shape as the plain rounds: one pass into b, the other back into a, which is the texture
    // read below.
    for (int r = 0; r < kRounds; ++r) {
      engine::Graphics::Blit(a.get(), b.get(), blur.get(), 1);
      engine::Graphics::Blit(b.get(), a.get(), blur.get(), 0);
    }
    // Index 12345 is x = 57, y = 48 in the 256-wide picture. Adding it to sum, which is handed to
    // DoNotOptimize after the loop, keeps the read from being dropped.
    sum += a->pixels()[12345].r;  // the read that runs every pass
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sum);
  st.SetItemsProcessed(st.iterations() * kSide * kSide);
}

// The macro registers each benchmark under its function name, and main looks the times up by those
// strings, so a renamed function needs its string changed too.
BENCHMARK(BM_Plain_AppendLogRecords);
BENCHMARK(BM_Passes_UnreadFrame);
BENCHMARK(BM_Plain_FourTapAndGaussian);
BENCHMARK(BM_Kernels_FourTapAndGaussian);

// Keeps the CPU time of each run by benchmark name while still printing the usual table. A name
// reported again overwrites its earlier time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Returns 0 when either benchmark did not run, for instance because of a filter, or when the
  // divisor is not positive. The callers take 0 as nothing to print.
  double Ratio(const char* num, const char* den) const {
    auto a = times.find(num), b = times.find(den);
    return a != times.end() && b != times.end() && b->second > 0 ? a->second / b->second : 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (double r = reporter.Ratio("BM_Passes_UnreadFrame", "BM_Plain_AppendLogRecords"))
    std::printf("ratio %d unread passes at 1080x1920 / %d plain log appends = %.2fx (goal at most 2.0x)\n", kPasses,
                kPasses, r);
  // The plain time is the numerator here, which turns the quotient into a speed: 10 ms plain
  // against 12.5 ms for the kernels prints 0.80. In the ratio above, lower is better; here, higher
  // is.
  if (double r = reporter.Ratio("BM_Plain_FourTapAndGaussian", "BM_Kernels_FourTapAndGaussian"))
    std::printf("speed four-tap + %d Gaussian rounds at %dx%d, kernels / plain loops = %.2f (goal at least 0.70)\n",
                kRounds, kSide, kSide, r);
  benchmark::Shutdown();
  return 0;
}
