// The post-processing chain against the same passes issued from a plain loop, in one run:
// one frame with all thirteen effects on at 1080 x 1920 (the chain's step after the camera
// rendered, pictures unread), beside a loop that makes the same engine calls in the same order
// with the same materials and values (pool take, every blit, the four-tap samples, the fog's
// quad, the final copy, pool clear). Goal: within 1.3x. Heap allocations per frame are counted
// for both: the engine's own records allocate the same on both sides, so the chain's count
// beyond the loop's is what the chain itself allocates (goal: 0).
// The ratio and the counts are printed at the end.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "render/XPostEffectBloom.h"
#include "render/XPostProcess.h"
#include "render/XPostRTPool.h"
#include "render/XPostUtility.h"

// Every allocation of the process is counted; GCC cannot see that the replaced operators pair
// malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr const char* kShaders[][2] = {
    {"QV/PostProcess", "1"},
    {"QV/PostProcess/Bloom", "2"},
    {"QV/PostProcess/Dark", "1"},
    {"QV/PostProcess/Gray", "1"},
    {"QV/PostProcess/Saturation", "1"},
    {"QV/PostProcess/ChromaticDispersion", "1"},
    {"QV/PostProcess/RadialBlur", "1"},
    {"QV/PostProcess/RadialDark", "1"},
    {"QV/PostProcess/ColorGrading", "1"},
    {"QV/PostProcess/FilmGrain", "1"},
    {"QV/PostProcess/Fog", "3"},
    {"QV/PostProcess/FXAA", "2"},
    {"QV/PostProcess/BlitAlpha", "1"},
    {"QV/PostProcess/MultiTap", "1"},
};

struct Scene {
  engine::World world;
  engine::Camera* cam = nullptr;
  XPostProcess* post = nullptr;
  std::shared_ptr<engine::RenderTexture> image;
  Scene() {
    engine::Screen::SetResolution(1080, 1920, false);
    for (const auto& s : kShaders)
      engine::Shader::AddToEngineSet(engine::Shader::Create(s[0], {"_MainTex"}, std::atoi(s[1])));
    auto* go = engine::GameObject::Create("cam");
    cam = go->AddComponent<engine::Camera>();
    post = XPostProcess::Get(go);
    XPostProcess::FilmGrainNoiseTexures = std::make_shared<XPostProcess::TextureList>();
    for (int i = 0; i < 4; ++i)
      XPostProcess::FilmGrainNoiseTexures->push_back(std::make_shared<engine::Texture2D>(64, 64));
    post->fogParam->distanceFog = true;
    for (int t = 1; t < static_cast<int>(XPostType::EnumCount); ++t)
      if (t != static_cast<int>(XPostType::CameraShot)) post->SetFlag(static_cast<XPostType>(t), true);
    image = engine::RenderTexture::Create(1080, 1920, 24);
    image->set_name("CameraTarget");
  }
};

void Report(benchmark::State& st, long long allocations) {
  st.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(st.iterations()));
}

void BM_Chain_AllEffectsFrame(benchmark::State& st) {
  Scene s;
  s.post->OnRenderImage(s.image.get(), nullptr);  // first frame: materials, ids, pool
  const long long before = gAllocations.load();
  for (auto _ : st) {
    s.post->OnRenderImage(s.image.get(), nullptr);
    benchmark::ClobberMemory();
  }
  Report(st, gAllocations.load() - before);
}

// The chain's passes, written out: what the chain costs beyond the engine calls it makes. The
// loop draws with the materials the chain set up (so every record carries the same keywords and
// values) and sets the values the chain sets each frame.
void BM_Plain_SamePasses(benchmark::State& st) {
  Scene s;
  using engine::Graphics;
  using engine::RenderTexture;
  s.post->OnRenderImage(s.image.get(), nullptr);
  auto main = s.post->postProcessMat;
  auto bloom = s.post->bloomEffect->bloomMat;
  auto& pool = XPostRTPool::Instance();
  const auto& noise = *XPostProcess::FilmGrainNoiseTexures;
  const std::array<engine::Vector2, 4> taps = {engine::Vector2(-1, -1), engine::Vector2(-1, 1),
                                               engine::Vector2(1, 1), engine::Vector2(1, -1)};
  const int sac = engine::Shader::PropertyToID("_sac"), sat = engine::Shader::PropertyToID("_Saturation"),
            satur = engine::Shader::PropertyToID("_Sat"), blur = engine::Shader::PropertyToID("_Blur"),
            grain = engine::Shader::PropertyToID("_FilmGrainTex"),
            bloomTex = engine::Shader::PropertyToID("_BloomTex");
  std::array<int, 5> down{};
  for (int k = 0; k < 5; ++k)
    down[k] = engine::Shader::PropertyToID("_DownSampleTex" + std::to_string(k + 1));
  const long long before = gAllocations.load();
  for (auto _ : st) {
    RenderTexture* src = s.image.get();
    RenderTexture* work = pool.TakeRT("XPostWorker", src).get();
    auto pass = [&](engine::Material* m, int p) {
      Graphics::Blit(src, work, m, p);
      std::swap(src, work);
    };
    auto colorGrading = XPostUtility::ColorGradingMat();
    colorGrading->SetFloat(sat, 1);
    pass(colorGrading.get(), 0);
    pass(nullptr, 0);  // depth of field
    Graphics::Blit(src, work, bloom.get(), 0);
    RenderTexture* a = work;
    for (int k = 0; k < 5; ++k) {
      auto d = pool.TakeRT(a->name(), a->width() / 2, a->height() / 2, a->format(), a->depth());
      Graphics::BlitMultiTap(a, d.get(), XPostUtility::MultiTapMat().get(), taps);
      bloom->SetTexture(down[k], d);
    }
    Graphics::Blit(a, src, bloom.get(), 1);
    Graphics::Blit(src, work);
    std::swap(src, work);
    main->SetTexture(bloomTex, std::static_pointer_cast<engine::Texture>(src->weak_from_this().lock()));
    pass(main.get(), 0);
    pass(XPostUtility::BlitAlphaMat().get(), -1);
    XPostUtility::DarkMat()->SetFloat(sac, 0.5f);
    pass(XPostUtility::DarkMat().get(), 0);
    XPostUtility::ChromaticDispersionMat()->SetFloat(blur, 0.5f);
    pass(XPostUtility::ChromaticDispersionMat().get(), 0);
    XPostUtility::RadialBlurMat()->SetFloat(blur, 0.5f);
    pass(XPostUtility::RadialBlurMat().get(), 0);
    {
      auto fog = XPostUtility::FogMat();
      fog->SetMatrix("_FrustumCorners", XPostUtility::CreateFrustumMatrix(s.cam));
      RenderTexture::set_active(work);
      fog->SetTexture("_MainTex", std::static_pointer_cast<engine::Texture>(src->weak_from_this().lock()));
      XPostUtility::BlitMatrixOrthoWithFrustumCorner(fog.get(), 1);
      std::swap(src, work);
    }
    pass(nullptr, 0);  // fog of war
    pass(XPostUtility::RadialDarkMat().get(), 0);
    XPostUtility::SaturationMat()->SetFloat(satur, 0.5f);
    pass(XPostUtility::SaturationMat().get(), 0);
    XPostUtility::GrayMat()->SetFloat(sat, 0.5f);
    pass(XPostUtility::GrayMat().get(), 0);
    XPostUtility::FilmGrainMat()->SetTexture(grain, noise[0]);
    pass(XPostUtility::FilmGrainMat().get(), 0);
    pass(XPostUtility::FXAAMat().get(), 0);
    Graphics::Blit(src, nullptr);
    pool.Clear();
    benchmark::ClobberMemory();
  }
  Report(st, gAllocations.load() - before);
}

BENCHMARK(BM_Plain_SamePasses);
BENCHMARK(BM_Chain_AllEffectsFrame);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times, allocs;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      times[run.benchmark_name()] = run.GetAdjustedCPUTime();
      auto it = run.counters.find("allocs_per_frame");
      if (it != run.counters.end()) allocs[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double chain = reporter.times["BM_Chain_AllEffectsFrame"],
               plain = reporter.times["BM_Plain_SamePasses"];
  if (chain > 0 && plain > 0)
    std::printf(
        "ratio chain frame with 13 effects at 1080x1920 / the same passes from a plain loop = %.2fx "
        "(goal at most 1.3x)\n",
        chain / plain);
  std::printf(
      "heap allocations per steady frame: chain %.1f, plain loop %.1f, the chain's own %.1f (goal 0)\n",
      reporter.allocs["BM_Chain_AllEffectsFrame"], reporter.allocs["BM_Plain_SamePasses"],
      reporter.allocs["BM_Chain_AllEffectsFrame"] - reporter.allocs["BM_Plain_SamePasses"]);
  benchmark::Shutdown();
  return 0;
}
