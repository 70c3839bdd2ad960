// Baked map models against a plain loop in the same run: 1,000 models with two renderers each,
// one frame of their per-frame update (rows at the model's rate, the block applied to both
// renderers when the row changes or during a fade), about a tenth of them cross-fading at any
// time (each frame some models switch clip); beside a loop that computes the same rows and fade
// values for the same play states into a preallocated array. Goal: within 3x. Heap allocations
// per frame are counted for the models (goal: 0). The ratio and the count are printed at the end.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "map/XModelBakeAsset.h"
#include "map/XSLGModelMeta.h"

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

constexpr int kModels = 1000;
constexpr float kDt = 1.0f / 60;
// A switch every 150 frames per model, fades of 15 frames: about a tenth fading at once.
constexpr int kSwitchEvery = 150;

XSkinClipData Clip(int id, int frames, int row) {
  XSkinClipData c;
  c.clipAnimId = id;
  c.clipLoop = true;
  c.clipFrameCount = frames;
  c.clipAnimPos = {0, row};
  return c;
}

struct Army {
  engine::World world;
  std::vector<XSLGModelMeta*> models;
  int frame = 0;
  Army() {
    for (int i = 0; i < kModels; ++i) {
      engine::GameObject* go = engine::GameObject::Create("unit");
      for (const char* part : {"body", "weapon"}) {
        engine::GameObject* p = engine::GameObject::Create(part);
        p->transform()->SetParent(go->transform(), false);
        p->AddComponent<engine::MeshRenderer>();
      }
      auto* m = go->AddComponent<XSLGModelMeta>();
      m->InitModelMeta(XSLGAnimMode::AnimBakeBone);
      m->bakerAnimTexSize = {64, 64};
      for (const char* skin : {"body", "weapon"}) {
        m->AddBakerAnimMat(Clip(1, 24, 0), skin);
        m->AddBakerAnimMat(Clip(11, 16, 24), skin);
      }
      m->OnModelMetaStart();
      m->bakerOffsetRand = static_cast<float>(i % 30) / 30.0f;
      m->set_enabled(false);  // the benchmark runs the per-frame step itself
      models.push_back(m);
    }
  }
  void Frame() {
    ++frame;
    for (int i = 0; i < kModels; ++i) {
      XSLGModelMeta* m = models[static_cast<std::size_t>(i)];
      if ((i + frame) % kSwitchEvery == 0) m->PlayModelAnim(m->runtimeAnimId == 1 ? 11 : 1);
      m->OnModelUpdate(kDt);
    }
  }
};

// The same play states, advanced by the same rules, rows and fade values written to an array.
struct PlainState {
  float time = -1, offset = 0, fadeTime = -1;
  int clip = 0, prevClip = -1, frameIndex = -1, prevFrame = -1;
};
struct PlainRow {
  float uv[4];
  float transition;
};

struct PlainLoop {
  std::vector<PlainState> states = std::vector<PlainState>(kModels);
  std::vector<PlainRow> rows = std::vector<PlainRow>(kModels);
  const int frames[2] = {24, 16}, firstRow[2] = {0, 24};
  int frame = 0;
  PlainLoop() {
    for (int i = 0; i < kModels; ++i) states[static_cast<std::size_t>(i)].offset = static_cast<float>(i % 30) / 30.0f;
  }
  void Frame() {
    ++frame;
    for (int i = 0; i < kModels; ++i) {
      PlainState& s = states[static_cast<std::size_t>(i)];
      PlainRow& r = rows[static_cast<std::size_t>(i)];
      if ((i + frame) % kSwitchEvery == 0) {
        s.prevClip = s.clip;
        s.prevFrame = s.frameIndex;
        s.fadeTime = 0;
        s.clip = 1 - s.clip;
        s.time = -1;
        s.frameIndex = -1;
      }
      if (s.fadeTime >= 0) {
        s.fadeTime += kDt;
        if (s.fadeTime >= 0.25f) s.fadeTime = -1;
      }
      if (s.fadeTime >= 0 && s.prevFrame >= 1) {
        r.transition = s.fadeTime / 0.25f;
        r.uv[0] = 0;
        r.uv[1] = static_cast<float>(firstRow[s.clip]) / 64;
        r.uv[2] = 0;
        r.uv[3] = static_cast<float>(firstRow[s.prevClip] + s.prevFrame) / 64;
        continue;
      }
      const float length = static_cast<float>(frames[s.clip]) / 30;
      if (s.time >= length)
        s.time -= length;
      else if (s.time == -1)
        s.time = s.offset;
      const int f = static_cast<int>(std::trunc(s.time * 30)) % frames[s.clip];
      s.time += kDt;
      if (f == s.frameIndex) continue;
      s.frameIndex = f;
      r.transition = 1;
      r.uv[0] = 0;
      r.uv[1] = static_cast<float>(firstRow[s.clip] + f) / 64;
    }
  }
};

long long gModelAllocationsPerFrame = -1;

void BM_Plain_Rows(benchmark::State& st) {
  PlainLoop loop;
  for (auto _ : st) {
    loop.Frame();
    benchmark::DoNotOptimize(loop.rows.data());
    benchmark::ClobberMemory();
  }
}

void BM_Models_Frame(benchmark::State& st) {
  Army army;
  for (int i = 0; i < 2 * kSwitchEvery; ++i) army.Frame();  // every block and renderer at its size
  long long allocations = 0, frames = 0;
  for (auto _ : st) {
    const long long before = gAllocations.load(std::memory_order_relaxed);
    army.Frame();
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  gModelAllocationsPerFrame = frames ? allocations / frames : -1;
  st.counters["allocs/frame"] = static_cast<double>(gModelAllocationsPerFrame);
}

BENCHMARK(BM_Plain_Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Models_Frame)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  // A single run's CPU time, or the median of the repetitions (the machine may be shared).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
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
  if (double r = reporter.Ratio("BM_Models_Frame", "BM_Plain_Rows"))
    std::printf("ratio %d baked models / plain rows loop = %.2fx (goal at most 3x)\n", kModels, r);
  if (gModelAllocationsPerFrame >= 0)
    std::printf("heap allocations per frame of %d models = %lld (goal 0)\n", kModels, gModelAllocationsPerFrame);
  benchmark::Shutdown();
  return 0;
}
