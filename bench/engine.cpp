// The engine's frame against a plain loop in the same run: one World::Step over 10,000
// behaviours that override only Update, beside a loop making the same 10,000 virtual Update
// calls on objects spread over the heap the same way. The ratio step/loop is printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/World.h"

namespace {

constexpr int kBehaviours = 10000;

class Ticker : public engine::MonoBehaviour {
 public:
  long ticks = 0;

 protected:
  void Update() override { ++ticks; }
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainTicker : PlainBase {
  long ticks = 0;
  void Update() override { ++ticks; }
};

void BM_Plain_VirtualUpdates(benchmark::State& st) {
  std::vector<std::unique_ptr<PlainBase>> owned;
  std::vector<PlainBase*> loop;
  for (int i = 0; i < kBehaviours; ++i) {
    owned.push_back(std::make_unique<PlainTicker>());
    loop.push_back(owned.back().get());
  }
  for (auto _ : st) {
    for (PlainBase* p : loop) p->Update();
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kBehaviours);
}

void BM_World_StepUpdates(benchmark::State& st) {
  engine::World world;
  for (int i = 0; i < kBehaviours; ++i) engine::GameObject::Create("t")->AddComponent<Ticker>();
  world.Step(0.001);  // the starts
  for (auto _ : st) {
    world.Step(0.001);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kBehaviours);
}

BENCHMARK(BM_Plain_VirtualUpdates);
BENCHMARK(BM_World_StepUpdates);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto a = reporter.times.find("BM_Plain_VirtualUpdates");
  auto b = reporter.times.find("BM_World_StepUpdates");
  if (a != reporter.times.end() && b != reporter.times.end() && a->second > 0)
    std::printf("ratio frame of %d Update-only behaviours step/loop = %.2fx (goal 5.0x)\n", kBehaviours,
                b->second / a->second);
  benchmark::Shutdown();
  return 0;
}
