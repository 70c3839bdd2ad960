// Blocking ranged downloads: 1,000 ranges of 10 KB from nginx on loopback, fetched by the loader's
// blocking kind on 5 worker threads, against the curl command-line tool fetching the same URLs and
// ranges 5 at a time (--parallel --parallel-max 5) in the same run. Reports blocks per second of
// each and the ratio (ours / curl's).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "net/XWebManager.h"
#include "net/tests/HttpServers.h"

namespace {

// The last block ends at byte 1,000 * 10,240 = 10,240,000, exactly the size main gives blocks.bin,
// so no range runs past the end of the file.
constexpr int kBlocks = 1000;
constexpr int kBlockSize = 10 * 1024;
constexpr int kThreads = 5;

httptest::NginxServer* gNginx = nullptr;
// Filled by MakeUrls before the benchmarks start and only read afterwards, so the workers index it
// without a lock.
std::vector<std::string> gUrls;  // with their time-stamp parameter, as sent
// Both bests stay 0 until their side has finished an iteration; main prints the ratio only when
// both are above 0.
double gOursBest = 0;
double gCurlBest = 0;

void MakeUrls() {
  const std::string base = XHttpBase::FixUrlTimestamp(gNginx->Url("/blocks.bin"));
  for (int i = 0; i < kBlocks; ++i) gUrls.push_back(base);
}

void BM_LoaderBlockingRanges(benchmark::State& state) {
  auto loader = XHttpWWW::Create();
  loader->HttpRetryCountMax = 2;
  XWebManager::SetUpdateLoader(loader);
  XHttpBase::SetDefaultConnectionLimit(kThreads);
  int failures = 0;
  for (auto _ : state) {
    // Workers draw block indices from one shared counter, so each index is handed out once and a
    // slow download holds up only its own thread. A worker stops when it draws 1,000 or more.
    std::atomic<int> next{0};
    std::atomic<int> bad{0};
    const auto start = std::chrono::steady_clock::now();
    {
      // The jthreads join when this vector leaves its scope, so every download has ended before
      // the clock and bad are read.
      std::vector<std::jthread> workers;
      for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
          for (int i = next++; i < kBlocks; i = next++) {
            // Block 3 starts at byte 30,720; the index is widened to 64 bits before the
            // multiplication.
            const bool ok = XWebManager::UpdateDownStreamSync(
                gUrls[i], static_cast<int64_t>(i) * kBlockSize, kBlockSize, std::nullopt,
                [&](const std::string&, int32_t r, const std::string&, const std::optional<XBytes>& b) {
                  // A body of the wrong length counts as a failure even when the result code is 0.
                  if (r != 0 || !b || b->size() != kBlockSize) ++bad;
                },
                nullptr);
            // One block may be counted here and in the callback, so bad shows that something
            // failed, not how many blocks did.
            if (!ok) ++bad;
          }
        });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    gOursBest = std::max(gOursBest, kBlocks / seconds);
    failures += bad;
  }
  state.counters["blocks_per_s"] = benchmark::Counter(kBlocks, benchmark::Counter::kIsIterationInvariantRate);
  if (failures) state.SkipWithError("some downloads failed");
}

void BM_CurlCommandLine(benchmark::State& state) {
  const std::string config = (gNginx->Dir() / "curl.cfg").string();
  {
    // The inner scope closes and flushes the file before curl reads it.
    std::ofstream out(config);
    for (int i = 0; i < kBlocks; ++i) {
      if (i) out << "next\n";
      // HTTP ranges include their last byte, hence the - 1: block 1 is 10240-20479. The options
      // are repeated because "next" resets them for each URL, and "fail" turns an HTTP error into
      // a non-zero exit code.
      out << "url = \"" << gUrls[i] << "\"\nrange = \"" << i * kBlockSize << "-" << (i + 1) * kBlockSize - 1
          << "\"\noutput = \"/dev/null\"\nsilent\nfail\n";
    }
  }
  const std::string command =
      "curl -sS --no-progress-meter --parallel --parallel-max " + std::to_string(kThreads) + " -K " + config;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The time includes starting the shell and curl and parsing the config.
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (rc != 0) state.SkipWithError("curl failed");
    gCurlBest = std::max(gCurlBest, kBlocks / seconds);
  }
  state.counters["blocks_per_s"] = benchmark::Counter(kBlocks, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_LoaderBlockingRanges)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlCommandLine)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  httptest::NginxServer::Options options;
  options.workers = 2;
  options.files = {{"blocks.bin", static_cast<uint64_t>(kBlocks) * kBlockSize}};
  httptest::NginxServer nginx(options);
  gNginx = &nginx;
  MakeUrls();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gOursBest > 0 && gCurlBest > 0)
    std::printf("best blocks/s: loader %.0f, curl %.0f, ratio loader/curl %.2f\n", gOursBest, gCurlBest,
                gOursBest / gCurlBest);
  return 0;
}
