// A boot update of 1,000 blocks of 10 KB from nginx on loopback: the block downloader on 5
// threads (checks, durable block files, local index and events included) against the curl
// command-line tool fetching the same ranges 5 at a time into /dev/null in the same run. Reports
// blocks per second, MB/s and the ratio (ours / curl's) for each pause. The benchmark sets the
// download loop's pause for itself: 1 ms, which alone holds 5 threads below 5,000 blocks/s (one
// block per pause and request), and 0 ms, which leaves the fetch and store path's own cost. Every
// block is on disk (its bytes and its name synced) before its index record is, as in the client,
// so the disk's sync latency under the machine's other load shows in the figures.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/XEngineVarient.h"
#include "core/thread/XThreadManager.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"
#include "net/XWebManager.h"
#include "net/tests/HttpServers.h"
#include "pak/XPakFile.h"
#include "pak/XUpdateManager.h"

namespace {

namespace fs = std::filesystem;
constexpr int kBlocks = 1000;
constexpr int kBlockSize = 10 * 1024;
constexpr int kThreads = 5;

struct Setup {
  fs::path dir;
  httptest::NginxServer* nginx = nullptr;
  engine::World* world = nullptr;
  engine::GameObject* root = nullptr;
  XUpdateManager* manager = nullptr;
  int64_t totalBytes = 0;
};
Setup gSetup;
double gOursBest[2] = {0, 0}, gCurlBest = 0;  // by pause: 0 ms, 1 ms

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A pak of `count` bundles of 10 KB (random bytes) into `folder`.
void BuildPak(const fs::path& folder, int count, int revision) {
  XPakFileHead proto;
  proto.osLogo = "ando";
  XPakFile pak((folder / "pak.xmf").string(), false);
  pak.BuildPakVersion(proto, 0, 1, count + 1, 0);
  pak.BuildPakFile(false);
  std::mt19937 rng(7);
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> b(kBlockSize);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    const fs::path in = gSetup.dir / "in" / ("blk" + std::to_string(i) + ".jet");
    WriteBytes(in, b);
    pak.LocalAppendPakBlock(0, in.string());
  }
  pak.major = 1, pak.build = 0, pak.revision = revision;
  pak.FlushPakFileHead();
}

void Frames(int n) { gSetup.world->StepFrames(n, 1.0 / 60); }

template <class F>
bool FramesUntil(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Frames(1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A fresh update folder and a planned boot list of every block.
bool Plan() {
  if (gSetup.manager) engine::DestroyImmediate(gSetup.manager);
  fs::remove_all(gSetup.dir / "upd");
  gSetup.manager = gSetup.root->AddComponent<XUpdateManager>();
  if (!gSetup.manager->InitStart()) return false;
  const std::string url = gSetup.nginx->Url("/");
  int got = -999;
  gSetup.manager->BootUpdateCheckPakVersion(std::nullopt, url, nullptr,
                                            [&](int32_t r, const std::string&, float) { got = r; });
  if (!FramesUntil([&] { return got != -999; }) || got != 0) return false;
  got = -999;
  gSetup.manager->BootUpdateCheckPakIndex(url, std::nullopt, nullptr,
                                          [&](int32_t r, const std::string&, float) { got = r; });
  if (!FramesUntil([&] { return got != -999; }) || got != 0) return false;
  gSetup.totalBytes = XUpdateManager::BootUpdateTotalSize;
  return XUpdateManager::BootUpdateBundleList->Count() == kBlocks;
}

void BM_BootUpdateDownloader(benchmark::State& state) {
  XHttpBase::DownThreadFrameMs = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    if (!Plan()) return state.SkipWithError("planning failed");
    int finalRet = -999;
    const auto start = std::chrono::steady_clock::now();
    XUpdateManager::BootUpdateDownload(
        gSetup.nginx->Url("/"), nullptr, kThreads, 0,
        [&](int32_t r, const std::string&, float, const std::string&) {
          if (r == 0 || r == -1) finalRet = r;
        },
        false);
    if (!FramesUntil([&] { return finalRet != -999; }) || finalRet != 0)
      return state.SkipWithError("download failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    double& best = gOursBest[state.range(0) == 1 ? 1 : 0];
    best = std::max(best, kBlocks / seconds);
  }
  state.counters["blocks_per_s"] = benchmark::Counter(kBlocks, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(gSetup.totalBytes) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CurlSameRanges(benchmark::State& state) {
  const std::string config = (gSetup.nginx->Dir() / "update-curl.cfg").string();
  {
    XPakFile pak((gSetup.nginx->Dir() / "html/pak.xmf").string(), false);
    pak.LoadPakFileHeadIndex(false);
    std::ofstream out(config);
    const auto& values = pak.GetIndexHashTable().GetValueList();
    for (int32_t i = 0; i < values.Count(); ++i) {
      auto r = values.GetValueAt(i);
      if (i) out << "next\n";
      out << "url = \"" << gSetup.nginx->Url("/pak.xmf") << "\"\nrange = \"" << r->blockOffset << "-"
          << r->blockOffset + r->blockLength - 1 << "\"\noutput = \"/dev/null\"\nsilent\nfail\n";
    }
  }
  const std::string command =
      "curl -sS --no-progress-meter --parallel --parallel-max " + std::to_string(kThreads) + " -K " + config;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (rc != 0) state.SkipWithError("curl failed");
    gCurlBest = std::max(gCurlBest, kBlocks / seconds);
  }
  state.counters["blocks_per_s"] = benchmark::Counter(kBlocks, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(gSetup.totalBytes) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BootUpdateDownloader)
    ->ArgName("pause_ms")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlSameRanges)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  gSetup.dir = fs::temp_directory_path() / ("zelmora-bench-update-" + std::to_string(::getpid()));
  fs::remove_all(gSetup.dir);
  httptest::NginxServer::Options options;
  options.workers = 2;
  options.files = {};
  httptest::NginxServer nginx(options);
  gSetup.nginx = &nginx;
  BuildPak(gSetup.dir / "app/pak", 0, 0);
  BuildPak(nginx.Dir() / "html", kBlocks, 1);
  engine::World world;
  gSetup.world = &world;
  // The update folders are written only below the writable folders, as in the client.
  XPathGuard::SetAllowedRoots({gSetup.dir.string()});
  XEngineVarient::SetResMode(XResMode::Pak);
  XEngineVarient::SetAppPakPath((gSetup.dir / "app/pak/").string());
  XEngineVarient::SetAppUpdateAssetPath((gSetup.dir / "upd/").string());
  XEngineVarient::SetAppUpdatePakPath((gSetup.dir / "upd/pak/").string());
  XEngineVarient::SetAppUpdateCachePath((gSetup.dir / "upd/cache/").string());
  XEngineVarient::SetAppDocSettingsPath((gSetup.dir / "doc/settings/").string());
  gSetup.root = engine::GameObject::Create("Zelmora");
  gSetup.root->AddComponent<XThreadManager>();
  gSetup.root->AddComponent<XWebManager>()->InitStart();
  XHttpBase::SetDefaultConnectionLimit(kThreads);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gCurlBest > 0)
    for (int pause : {1, 0})
      if (gOursBest[pause] > 0)
        std::printf("best blocks/s: downloader (%d ms pause) %.0f, curl %.0f, ratio downloader/curl %.2f\n", pause,
                    gOursBest[pause], gCurlBest, gOursBest[pause] / gCurlBest);
  if (gSetup.manager) engine::DestroyImmediate(gSetup.manager);
  fs::remove_all(gSetup.dir);
  return 0;
}
