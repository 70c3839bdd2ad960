// Resource manager, asynchronous road and group clears:
// - 500 bundles with 5 dependencies each (3,000 bundle files in the Res mode) requested with
//   FindResourceAsync in one frame and stepped frame by frame until all are answered (the
//   dependency batch statics raised so each bundle starts its five at once), against FindResource
//   of the same set in one frame. Both in process CPU time (the async road reads and parses on
//   the loader workers); the longest frame of the asynchronous run is reported beside the
//   synchronous run's single frame.
// - ClearBundlesGroup in ForceClear of a group of 5,000 bundles in chains of five (each chain's
//   head depends on the other four, each of them on those after it), against unloading the same
//   5,000 engine bundles in a plain loop and letting each go (the group clear frees them too).
// The ratios are printed last.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/XEngineVarient.h"
#include "engine/AssetBundle.h"
#include "engine/BundleManifest.h"
#include "engine/GameObject.h"
#include "engine/LoadWorkers.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "res/XResClearMode.h"
#include "res/XResourceLoader.h"
#include "res/XResourceManager.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMains = 500;
constexpr int kDepends = 5;
constexpr int kChains = 1000;
constexpr int kChainLength = 5;

void WriteBundle(const fs::path& dir, const std::string& name) {
  engine::jet::Writer w(name);
  const std::string text = name + " " + std::string(300, 'x');
  w.AddText("assets/res/t.txt", std::vector<uint8_t>(text.begin(), text.end()));
  const auto bytes = w.Finish();
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Content {
  fs::path dir = fs::temp_directory_path() / ("bench_res_async_" + std::to_string(::getpid()));
  engine::World world;
  std::vector<std::string> mains, chainHeads, chainBundles;
  XResourceManager* manager = nullptr;

  Content() {
    fs::create_directories(dir);
    std::vector<engine::BundleManifest::Entry> entries;
    auto add = [&](const std::string& name) {
      WriteBundle(dir, name);
      entries.push_back({name, 0, {}, {}});
      return static_cast<uint32_t>(entries.size() - 1);
    };
    for (int i = 0; i < kMains; ++i) {
      std::vector<uint32_t> depends;
      for (int k = 0; k < kDepends; ++k) depends.push_back(add("dep_" + std::to_string(i) + "_" + std::to_string(k) + ".jet"));
      mains.push_back("main_" + std::to_string(i) + ".jet");
      entries[add(mains.back())].dependencies = depends;
    }
    for (int c = 0; c < kChains; ++c) {
      // Added from the tail: each link depends on the one after it.
      uint32_t next = 0;
      for (int k = kChainLength - 1; k >= 0; --k) {
        const std::string name = "chain_" + std::to_string(c) + "_" + std::to_string(k) + ".jet";
        const uint32_t at = add(name);
        if (k < kChainLength - 1) entries[at].dependencies = {next};
        next = at;
        chainBundles.push_back(name);
      }
      chainHeads.push_back("chain_" + std::to_string(c) + "_0.jet");
    }
    XEngineVarient::SetResMode(XResMode::Res);
    XEngineVarient::SetAppPakPath(dir.string() + "/");
    XResourceManager::RES_MANIFEST = std::make_shared<engine::BundleManifest>("manifest", std::move(entries));
    XResourceManager::DependBatchCoFirstCount = kDepends;
    XResourceManager::DependBatchCoFrameLimit = 64;
    manager = engine::GameObject::Create("Zelmora")->AddComponent<XResourceManager>();
  }
  ~Content() {
    XResourceManager::RES_MANIFEST.reset();
    fs::remove_all(dir);
  }
};

Content* gContent = nullptr;

Content& Get() {
  if (!gContent) gContent = new Content();
  return *gContent;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void FindResourceAsync500(benchmark::State& state) {
  Content& c = Get();
  double longest = 0;
  for (auto _ : state) {
    int answered = 0;
    const auto done = XResourceLoader::ResLoaderCallback::Native(
        [&answered](int32_t, std::string, std::shared_ptr<engine::Object> asset) { answered += asset != nullptr; });
    auto start = std::chrono::steady_clock::now();
    for (const std::string& name : c.mains)
      c.manager->FindResourceAsync<engine::TextAsset>(name, "", "t.txt", nullptr, nullptr, "ui", kDepends, done);
    c.world.Step(1.0 / 30);
    longest = std::max(longest, Seconds(std::chrono::steady_clock::now() - start));
    for (int frame = 0; answered < kMains; ++frame) {
      if (frame > 10000) {
        state.SkipWithError("requests not answered");
        break;
      }
      // The frame waits for the workers rather than spinning empty frames.
      engine::LoadWorkers::WaitIdle();
      start = std::chrono::steady_clock::now();
      c.world.Step(1.0 / 30);
      longest = std::max(longest, Seconds(std::chrono::steady_clock::now() - start));
    }
    state.PauseTiming();
    c.manager->ClearBundlesGroup(XResClearMode::ForceClear, "ui", true);
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest * 1e3;
  state.SetItemsProcessed(state.iterations() * kMains);
}

void FindResource500(benchmark::State& state) {
  Content& c = Get();
  for (auto _ : state) {
    for (const std::string& name : c.mains) {
      auto text = c.manager->FindResource<engine::TextAsset>(name, "", "t.txt", "ui");
      if (!text) state.SkipWithError("no asset");
      benchmark::DoNotOptimize(text);
    }
    state.PauseTiming();
    c.manager->ClearBundlesGroup(XResClearMode::ForceClear, "ui", true);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMains);
}

void ClearGroup5000(benchmark::State& state) {
  Content& c = Get();
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& head : c.chainHeads)
      if (!c.manager->FindResource<engine::Object>(head, "", "", "battle")) state.SkipWithError("no chain");
    if (c.manager->GetLoadedCount() != kChains * kChainLength) state.SkipWithError("chains not loaded");
    state.ResumeTiming();
    c.manager->ClearBundlesGroup(XResClearMode::ForceClear, "battle", true);
    if (c.manager->GetLoadedCount() != 0) state.SkipWithError("group not cleared");
  }
  state.SetItemsProcessed(state.iterations() * kChains * kChainLength);
}

void PlainUnload5000(benchmark::State& state) {
  Content& c = Get();
  std::vector<std::shared_ptr<engine::AssetBundle>> bundles;
  for (auto _ : state) {
    state.PauseTiming();
    bundles.clear();
    for (const std::string& name : c.chainBundles) {
      bundles.push_back(engine::AssetBundle::LoadFromFile((c.dir / name).string()));
      if (!bundles.back()) state.SkipWithError("no bundle");
    }
    state.ResumeTiming();
    // Unloaded and let go, as the group clear leaves them.
    for (auto& bundle : bundles) {
      bundle->Unload(true);
      bundle.reset();
    }
  }
  state.SetItemsProcessed(state.iterations() * kChains * kChainLength);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The median of the repetitions: the machine may be shared.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      times[run.run_name.function_name] = run.GetAdjustedCPUTime();
      wall[run.run_name.function_name] = run.GetAdjustedRealTime();
      auto it = run.counters.find("longest_frame_ms");
      if (it != run.counters.end()) longestFrameMs = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Ratio(const std::string& what, const std::string& ours, const std::string& reference) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || a->second <= 0) return;
    std::printf("ratio %-58s %.3f  (reference time / our time; above 1 = faster than the reference)\n",
                what.c_str(), b->second / a->second);
  }
  std::map<std::string, double> times, wall;
  double longestFrameMs = -1;
};

}  // namespace

int main(int argc, char** argv) {
  for (auto* b : {benchmark::RegisterBenchmark("ResourcesAsync/FindResourceAsync_500x5", FindResourceAsync500),
                  benchmark::RegisterBenchmark("ResourcesAsync/FindResource_500x5", FindResource500),
                  benchmark::RegisterBenchmark("ResourcesAsync/ClearBundlesGroup_5000", ClearGroup5000),
                  benchmark::RegisterBenchmark("ResourcesAsync/PlainUnload_5000", PlainUnload5000)})
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.Ratio("FindResourceAsync vs FindResource, CPU (goal: above 0.67)", "ResourcesAsync/FindResourceAsync_500x5",
                 "ResourcesAsync/FindResource_500x5");
  const auto sync = reporter.wall.find("ResourcesAsync/FindResource_500x5");
  if (reporter.longestFrameMs >= 0 && sync != reporter.wall.end() && sync->second > 0)
    std::printf("ratio %-58s %.3f  (goal: below 0.1)\n", "longest async frame / the synchronous frame",
                reporter.longestFrameMs / sync->second);
  reporter.Ratio("ClearBundlesGroup vs a plain unload loop (goal: above 0.33)", "ResourcesAsync/ClearBundlesGroup_5000",
                 "ResourcesAsync/PlainUnload_5000");
  delete gContent;
  return 0;
}
