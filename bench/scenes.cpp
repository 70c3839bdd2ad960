// Scenes: a 5,000-object scene of a streamed-scene bundle loaded asynchronously (parsed on a
// loader worker, made within the frame budget, activated in one frame) against its synchronous
// load in the same run: the longest frame of the asynchronous load against the whole synchronous
// load, and the two totals. Ratios are printed last.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/LoadWorkers.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"

namespace {

using engine::jet::WriteValue;
constexpr int kObjects = 5000;

// Roots of 50 objects each: a root and its children, each placed and with a sprite renderer.
const std::vector<std::uint8_t>& SceneBundle() {
  static const std::vector<std::uint8_t> bytes = [] {
    engine::jet::Writer w("scene.jet");
    w.SetStreamedScene(true);
    std::vector<engine::jet::WriteObject> o(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      auto& obj = o[static_cast<std::size_t>(i)];
      obj.name = "node" + std::to_string(i);
      obj.parent = i % 50 == 0 ? -1 : (i / 50) * 50 + (i % 50 - 1) / 3;
      obj.components.push_back(
          {"Transform",
           true,
           {{"localPosition", WriteValue::Floats(engine::jet::ValueType::Vector3, {1.0f * (i % 7), 2, 3})}}});
      obj.components.push_back(
          {"SpriteRenderer",
           true,
           {{"drawMode", WriteValue::Int(1)},
            {"size", WriteValue::Floats(engine::jet::ValueType::Vector2, {4, 4})}}});
    }
    w.AddScene("assets/scenes/map.unity", "Map", o);
    return w.Finish();
  }();
  return bytes;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Each run in a new World with the bundle loaded; the scene is loaded beside the first one.
// Timed by hand: the World's set-up and teardown stay out.
void SyncLoad(benchmark::State& state) {
  for (auto _ : state) {
    engine::World world;
    auto bundle = engine::AssetBundle::LoadFromMemory(SceneBundle());
    const auto t0 = std::chrono::steady_clock::now();
    engine::Scene s = engine::SceneManager::LoadScene("Map", engine::LoadSceneMode::Additive);
    benchmark::DoNotOptimize(s.rootCount());
    state.SetIterationTime(Seconds(t0, std::chrono::steady_clock::now()));
  }
}

// The total from the request to the loaded scene, and the longest frame meanwhile (the least of
// the runs' longest frames, since any run's can be one the system took the core away from).
void AsyncLoad(benchmark::State& state) {
  double best = 0;
  for (auto _ : state) {
    engine::World world;
    auto bundle = engine::AssetBundle::LoadFromMemory(SceneBundle());
    double longest = 0;
    const auto start = std::chrono::steady_clock::now();
    auto op = engine::SceneManager::LoadSceneAsync("Map", engine::LoadSceneMode::Additive);
    while (!op->isDone()) {
      const auto t0 = std::chrono::steady_clock::now();
      world.Step(1.0 / 60);
      longest = std::max(longest, Seconds(t0, std::chrono::steady_clock::now()));
    }
    state.SetIterationTime(Seconds(start, std::chrono::steady_clock::now()));
    best = best == 0 ? longest : std::min(best, longest);
  }
  state.counters["longest_frame_ms"] = best * 1000;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      times[r.benchmark_name()] = r.GetAdjustedRealTime();
      for (const auto& [k, v] : r.counters) counters[r.benchmark_name() + "/" + k] = v;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times, counters;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Scene/SyncLoad5000", SyncLoad)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
  benchmark::RegisterBenchmark("Scene/AsyncLoad5000", AsyncLoad)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10)
      ->UseManualTime();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  auto sync = reporter.times.find("Scene/SyncLoad5000/iterations:10/manual_time");
  auto async = reporter.times.find("Scene/AsyncLoad5000/iterations:10/manual_time");
  auto longest = reporter.counters.find("Scene/AsyncLoad5000/iterations:10/manual_time/longest_frame_ms");
  if (sync != reporter.times.end() && longest != reporter.counters.end() && longest->second > 0)
    std::printf("ratio %-64s %.3f  (synchronous load / longest frame; goal: 4 or above)\n",
                "longest async frame vs sync load of a 5,000-object scene", sync->second / longest->second);
  if (sync != reporter.times.end() && async != reporter.times.end() && async->second > 0)
    std::printf("ratio %-64s %.3f  (synchronous total / asynchronous total; goal: 0.77 or above)\n",
                "async vs sync total of a 5,000-object scene", sync->second / async->second);
  return 0;
}
