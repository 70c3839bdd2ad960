// Resource manager: the synchronous find of 1,000 small bundles, each an enciphered block of the
// work pak (a text asset taken out, the bundle cleared again), against a plain loop over the same
// blocks of the pak's block read, the block decoding and the engine's load from memory with the
// same asset load and unload. The ratio is printed last.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/XEngineVarient.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "pak/XUpdateManager.h"
#include "res/XResClearMode.h"
#include "res/XResource.h"
#include "res/XResourceManager.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBundles = 1000;

// The fixture both benchmarks share. It writes the bundle files, packs them into a new pak,
// reopens that pak and gives it to the resource manager, so both loops read the same blocks
// through the same XPakFile object.
struct Content {
  // The process id in the name keeps benchmark processes running at the same time out of each
  // other's files.
  fs::path dir = fs::temp_directory_path() / ("bench_res_" + std::to_string(::getpid()));
  engine::World world;
  std::vector<std::string> names;
  std::shared_ptr<XPakFile> pak;
  XResourceManager* manager = nullptr;

  Content() {
    fs::create_directories(dir / "bundles");
    for (int i = 0; i < kBundles; ++i) {
      const std::string name = "ui_item_" + std::to_string(i) + ".jet";
      engine::jet::Writer w(name);
      // The index makes each text different, while the size stays nearly constant: item 7 has 407
      // bytes.
      const std::string text = "item " + std::to_string(i) + " " + std::string(400, 'x');
      w.AddText("assets/res/ui/item/t.txt", std::vector<uint8_t>(text.begin(), text.end()));
      const auto bytes = w.Finish();
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before it is appended to the pak by path.
      std::ofstream(dir / "bundles" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      names.push_back(name);
    }
    // These are static switches, so they are set before the first block is appended.
    XPakFileBlock::isEncryptPakBlock = true;
    XPakFileBlock::isCompressPakBlock = false;
    pak = std::make_shared<XPakFile>((dir / "pak.xmf").string(), false);
    XPakFileHead proto;
    pak->BuildPakVersion(proto, 0, 1, kBundles, 0);
    // A failed set-up step ends the process, so no ratio is ever printed for an incomplete pak.
    if (!pak->BuildPakFile(false)) std::abort();
    for (const std::string& name : names)
      if (!pak->LocalAppendPakBlock(0, (dir / "bundles" / name).string())) std::abort();
    // The head is flushed before the pak is closed. The pak is then opened anew and its index
    // loaded from the file, so the benchmarks look blocks up in what was really written.
    pak->FlushPakFileHead();
    pak->DestroyPakFile();
    pak = std::make_shared<XPakFile>((dir / "pak.xmf").string(), false);
    if (!pak->LoadPakMainHeadIndex()) std::abort();
    // The Pak mode with no downloaded blocks: every bundle comes from the work pak.
    XEngineVarient::SetResMode(XResMode::Pak);
    XUpdateManager::WorkPakFile = pak;
    XUpdateManager::LocalPakIndexFile.reset();
    manager = engine::GameObject::Create("Zelmora")->AddComponent<XResourceManager>();
  }
  // The static reference is dropped and the pak closed before the directory is removed. The world,
  // and the manager created in it, are destroyed only after this body, as members are.
  ~Content() {
    XUpdateManager::WorkPakFile.reset();
    pak->DestroyPakFile();
    fs::remove_all(dir);
  }
};

Content* gContent = nullptr;

// Builds the fixture on first use. Both benchmarks call it ahead of their timed loop, so packing
// the bundles is not measured.
Content& Get() {
  if (!gContent) gContent = new Content();
  return *gContent;
}

void FindResource1000(benchmark::State& state) {
  Content& c = Get();
  for (auto _ : state) {
    for (const std::string& name : c.names) {
      auto text = c.manager->FindResource<engine::TextAsset>(name, "", "t.txt", "ui");
      if (!text) state.SkipWithError("no asset");
      benchmark::DoNotOptimize(text);
      // Clearing inside the loop makes the next iteration load the bundle again instead of finding
      // it still loaded. The asset is still referenced at this point, as it is at the Unload in
      // the plain loop.
      c.manager->FindBundleLoaded(name)->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear),
                                                            true);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBundles);
}

// The reference does by hand what a find needs: read the block, decode it, load the bundle from
// memory, take the asset and unload. What FindResource costs beyond this is the manager's own
// work.
void PlainLoop1000(benchmark::State& state) {
  Content& c = Get();
  for (auto _ : state) {
    for (const std::string& name : c.names) {
      std::optional<std::string> blockName;
      auto bytes = XPakFileBlock::ReadPakBlockBytes(c.pak->LoadPakBlockBytes(name), blockName);
      if (!bytes) state.SkipWithError("no block");
      auto bundle = engine::AssetBundle::LoadFromMemory(std::move(*bytes));
      // The asset was stored under its full path but is asked for by file name, just as in the
      // FindResource loop, so both pay for the same kind of lookup.
      auto text = bundle ? bundle->LoadAsset<engine::TextAsset>("t.txt") : nullptr;
      if (!text) state.SkipWithError("no asset");
      benchmark::DoNotOptimize(text);
      bundle->Unload(true);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBundles);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The median of the repetitions, in CPU time: the machine may be shared.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates other than the median are passed over. The key is the function name alone,
      // because the full benchmark name also carries the aggregate's suffix and would not match
      // the strings used in main.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Ratio(const std::string& what, const std::string& ours, const std::string& reference) const {
    auto a = times.find(ours), b = times.find(reference);
    // Prints nothing when a median is missing, as when a filter left one benchmark out, and guards
    // the division below. With 8 ms for ours and 6 ms for the reference the result is 0.750.
    if (a == times.end() || b == times.end() || a->second <= 0) return;
    std::printf("ratio %-48s %.3f  (reference time / our time; above 1 = faster than the reference)\n",
                what.c_str(), b->second / a->second);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // The repetitions are needed for the ratio, not just for steadier figures: the library computes
  // a median only from at least two runs, and the reporter stores nothing else.
  for (auto* b : {benchmark::RegisterBenchmark("Resources/FindResource_1000", FindResource1000),
                  benchmark::RegisterBenchmark("Resources/PlainLoop_1000", PlainLoop1000)})
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  // An unknown flag ends the program before the fixture exists, so no files have been written yet.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.Ratio("FindResource vs the plain block-to-bundle loop", "Resources/FindResource_1000",
                 "Resources/PlainLoop_1000");
  // Deleting the fixture removes the temporary directory. The pointer is still null if no
  // benchmark ran, and delete accepts that.
  delete gContent;
  return 0;
}
