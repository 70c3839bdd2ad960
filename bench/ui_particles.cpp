// The UI particle mesh update against a plain loop, in one run: 1,000 particles baked through
// the bake camera into camera-facing quads (4,000 vertices), converted into the rectangle's
// space by a combine through the conversion matrix and handed to the canvas renderer, beside a
// loop applying the same matrix to the same 4,000 baked vertices. Goal: within 2x. Heap
// allocations per update are counted (goal: 0 after the first frame).
// The ratio and the count are printed at the end.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "ui/XUIParticle.h"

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

constexpr int kParticles = 1000;

// An effect root on a canvas scaled 0.01 with one system of 1,000 particles below it, turned
// and scaled so that the conversion does real work.
struct Scene {
  engine::World world;
  engine::Camera* uiCamera = engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
  XUIParticle* particle = nullptr;
  engine::ParticleSystemRenderer* renderer = nullptr;
  Scene() {
    engine::GameObject* canvas = engine::GameObject::Create("canvas");
    canvas->AddComponent<engine::Canvas>()->set_renderMode(engine::RenderMode::WorldSpace);
    canvas->transform()->set_localScale({0.01f, 0.01f, 0.01f});
    engine::GameObject* fx = engine::GameObject::Create("fx");
    fx->transform()->SetParent(canvas->transform(), false);
    engine::GameObject* sys = engine::GameObject::Create("sparks");
    sys->transform()->SetParent(fx->transform(), false);
    sys->transform()->set_localEulerAngles({0, 0, 30});
    sys->transform()->set_localScale({2, 2, 2});
    auto* ps = sys->AddComponent<engine::ParticleSystem>();
    std::vector<engine::Particle> particles(kParticles);
    for (int i = 0; i < kParticles; ++i) {
      particles[static_cast<std::size_t>(i)].position = {static_cast<float>(i % 40) * 10,
                                                         static_cast<float>(i / 40) * 10, 0};
      particles[static_cast<std::size_t>(i)].startSize = 8;
    }
    ps->SetParticles(particles);
    renderer = sys->AddComponent<engine::ParticleSystemRenderer>();
    fx->SetActive(false);
    auto* root = fx->AddComponent<XUIParticle>();
    root->uiCamera = uiCamera;
    fx->SetActive(true);
    particle = sys->GetComponent<XUIParticle>();
  }
};

void Report(benchmark::State& st, long long allocations) {
  st.counters["allocs_per_update"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(st.iterations()));
}

void BM_UIParticle_MeshUpdate(benchmark::State& st) {
  Scene s;
  s.particle->OnWillRenderCanvases();  // first frame: the meshes and lists take their sizes
  const long long before = gAllocations.load();
  for (auto _ : st) {
    s.particle->OnWillRenderCanvases();
    benchmark::ClobberMemory();
  }
  Report(st, gAllocations.load() - before);
  if (s.particle->vertexCount() != 4 * kParticles) st.SkipWithError("the update drew no particles");
}

// The same conversion matrix over the same baked vertices, written out with the matrix in
// locals (as the combine holds it).
void BM_Plain_MatrixLoop(benchmark::State& st) {
  Scene s;
  auto bake = engine::Mesh::Create();
  s.renderer->BakeMesh(*bake, s.particle->bakeCamera.Get() ? s.particle->bakeCamera.Get() : s.uiCamera, true);
  const std::vector<engine::Vector3> in = bake->vertices();
  std::vector<engine::Vector3> out(in.size());
  const engine::Transform* t = s.particle->transform();
  const engine::Matrix4x4 m = s.particle->particleScaleaMatrix *
                              engine::Matrix4x4::Rotate(engine::Quaternion::Inverse(t->rotation())) *
                              engine::Matrix4x4::Scale(t->lossyScale()).inverse();
  const float a00 = m(0, 0), a01 = m(0, 1), a02 = m(0, 2), a03 = m(0, 3);
  const float a10 = m(1, 0), a11 = m(1, 1), a12 = m(1, 2), a13 = m(1, 3);
  const float a20 = m(2, 0), a21 = m(2, 1), a22 = m(2, 2), a23 = m(2, 3);
  for (auto _ : st) {
    for (std::size_t i = 0; i < in.size(); ++i) {
      const engine::Vector3 p = in[i];
      out[i] = {a00 * p.x + a01 * p.y + a02 * p.z + a03, a10 * p.x + a11 * p.y + a12 * p.z + a13,
                a20 * p.x + a21 * p.y + a22 * p.z + a23};
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Plain_MatrixLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIParticle_MeshUpdate)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  std::map<std::string, double> allocs;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      times[run.benchmark_name()] = run.GetAdjustedCPUTime();
      if (auto it = run.counters.find("allocs_per_update"); it != run.counters.end())
        allocs[run.benchmark_name()] = it->second;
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
  if (double r = reporter.Ratio("BM_UIParticle_MeshUpdate", "BM_Plain_MatrixLoop"))
    std::printf("ratio UI particle mesh update (%d particles) / plain matrix loop = %.2fx (goal within 2x)\n",
                kParticles, r);
  if (auto it = reporter.allocs.find("BM_UIParticle_MeshUpdate"); it != reporter.allocs.end())
    std::printf("allocations per update after the first frame = %.2f (goal 0)\n", it->second);
  benchmark::Shutdown();
  return 0;
}
