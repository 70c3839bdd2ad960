// 1,000 idle styles running at once: each object spins with XUIStyleAuto (RotationZ, linear,
// incremental loops) or bobs (PostionZ, linear, back and forth), one sequence of the tweening
// library each, stepped by the world. The reference in the same run is a plain loop over the
// same transforms that computes the same eased values and writes them. Printed at the end: the
// time per frame against the plain loop (goal: within 4) and the heap allocations per frame
// once running (goal: 0).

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
#include "engine/Transform.h"
#include "engine/World.h"
#include "ui/XUIStyleAuto.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Every form of the global new and delete, counted, kept out of line so that no caller pairs a
// replaced form with the library's own.
namespace {
[[gnu::noinline]] void* Allocate(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kCount = 1000;
constexpr double kDt = 1.0 / 60.0;

engine::World& TheWorld() {
  static engine::World world;
  return world;
}

struct Objects {
  std::vector<GameObject*> all;
  explicit Objects(bool styled) {
    for (int i = 0; i < kCount; ++i) {
      GameObject* go = GameObject::Create("o" + std::to_string(i));
      if (styled) {
        auto* style = go->AddComponent<XUIStyleAuto>();
        style->atuoStyle = i % 2 ? XUIStyleAuto::XAutoStyle::RotationZ : XUIStyleAuto::XAutoStyle::PostionZ;
        style->waitTime = 0;
        style->maxVal = 90;
      }
      all.push_back(go);
    }
  }
  ~Objects() {
    for (GameObject* go : all) engine::DestroyImmediate(go);
  }
};

double gAllocsPerFrame = -1;

void Styles(benchmark::State& state) {
  engine::World& world = TheWorld();
  Objects objects(true);
  for (int i = 0; i < 10; ++i) world.Step(kDt);  // started, sequences built
  const long before = gAllocations.load();
  long frames = 0;
  for (auto _ : state) {
    world.Step(kDt);
    ++frames;
  }
  gAllocsPerFrame = static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
}

// The same values by hand: linear spins adding 90 a second, linear bobs of 90 back and forth.
void PlainLoop(benchmark::State& state) {
  engine::World& world = TheWorld();
  Objects objects(false);
  double time = 0;
  for (auto _ : state) {
    world.Step(kDt);
    time += kDt;
    const double loops = std::floor(time);
    const float t = static_cast<float>(time - loops);
    for (int i = 0; i < kCount; ++i) {
      engine::Transform* tr = objects.all[static_cast<std::size_t>(i)]->transform();
      if (i % 2) {
        tr->set_localEulerAngles(Vector3(0, 0, 90.0f * (static_cast<float>(loops) + t)));
      } else {
        const bool back = static_cast<long long>(loops) % 2 == 1;
        Vector3 p = tr->localPosition();
        p.z = 90.0f * (back ? 1 - t : t);
        tr->set_localPosition(p);
      }
    }
    benchmark::ClobberMemory();
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("UIStyles/Sequences1000", Styles);
  benchmark::RegisterBenchmark("UIStyles/PlainLoop1000", PlainLoop);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.times["UIStyles/Sequences1000"], plain = reporter.times["UIStyles/PlainLoop1000"];
  if (ours > 0 && plain > 0)
    std::printf("\nratio %-52s %.2f  (ours / plain CPU time; goal within 4)\n", "1000 style sequences vs plain loop",
                ours / plain);
  std::printf("allocs %-51s %.2f  (goal 0)\n", "heap allocations per frame while running", gAllocsPerFrame);
  return 0;
}
