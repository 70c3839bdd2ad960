// Pak archive: index lookups by name in a loaded 20000-record pak against std::unordered_map over
// the same names, and block reads (parse, LZMA decode through the native helper library,
// decipher) against plain liblzma decoding of the same compressed bytes. Ratios are printed last.

#include <benchmark/benchmark.h>
#include <lzma.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "platform/qvlib/QVlib.h"

namespace fs = std::filesystem;

namespace {

// Measures name lookups in a pak index and the decoding of pak blocks, each beside a standard
// counterpart working on the same input. The lookup benchmarks share one LookupPak, created by the
// first of them and deleted by main, while each block benchmark makes its own Block through
// MakeBlock before its timed loop. RatioReporter collects CPU times by benchmark name during the
// run, and main then asks it for the ratios, building the same names again.
constexpr int kRecords = 20000;

std::vector<std::string> Names() {
  std::vector<std::string> names;
  // The factor keeps the names distinct and varies their digits; the largest product, 19999 × 7919
  // = 158,372,081, still fits an int.
  for (int i = 0; i < kRecords; ++i) names.push_back("assets/ui/prefab/window_" + std::to_string(i * 7919) + ".jet");
  return names;
}

// A pak with kRecords index records (blocks are not needed for lookups), written once.
struct LookupPak {
  // The process id keeps simultaneous runs out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("bench_pak_" + std::to_string(::getpid()));
  std::vector<std::string> names = Names();
  // Initialized from dir, which must therefore stay declared above it. The file does not exist yet
  // at this point; the constructor body writes it and only then loads the index.
  XPakFile pak{(dir / "pak.xmf").string(), false};
  std::unordered_map<std::string, std::shared_ptr<XPakIndex>> map;

  LookupPak() {
    fs::create_directories(dir);
    XStreamWriter writer;
    XPakFileHead head;
    head.indexCount = kRecords;
    // Comes to 880,108 for 20000 records; the LL suffix makes the calculation 64-bit.
    head.dataOffset = 108 + 44LL * kRecords;
    head.WritePakFileHead(writer);
    for (int i = 0; i < kRecords; ++i) {
      XPakIndex record;
      record.SetHashName(names[i]);
      record.blockOffset = i;
      record.WritePakIndex(writer);
      // The map gets its own copy of every record under the full name, so both sides hold the same
      // 20000 keys.
      map.emplace(names[i], std::make_shared<XPakIndex>(record));
    }
    const XBytes& bytes = writer.Bytes();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the load below reads it.
    std::ofstream(dir / "pak.xmf", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!pak.LoadPakMainHeadIndex()) std::abort();
  }
  ~LookupPak() {
    // The pak is shut down before the directory holding its file is deleted.
    pak.DestroyPakFile();
    fs::remove_all(dir);
  }
};

LookupPak* gLookups = nullptr;  // made on first use, removed at the end of main

// Called ahead of the timed loops, so writing and loading the pak is not measured. A run filtered
// to block reads never creates it.
LookupPak& Lookups() {
  if (gLookups == nullptr) gLookups = new LookupPak();
  return *gLookups;
}

void LookupPakByName(benchmark::State& state) {
  LookupPak& p = Lookups();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.pak.GetIndexHashTable().FindHashName(p.names[i]));
    // Wraps by comparison instead of a modulo, which keeps the loop's own cost small; all three
    // lookup benchmarks step the same way, and every name they ask for is present.
    if (++i == p.names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void LookupPakExist(benchmark::State& state) {
  LookupPak& p = Lookups();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.pak.IsPakIndexExist(p.names[i]));
    if (++i == p.names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void LookupStdMap(benchmark::State& state) {
  LookupPak& p = Lookups();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.map.find(p.names[i]));
    if (++i == p.names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Bundle-like bytes: structured, compressing about 3 to 1.
XBytes BundleBytes(size_t n) {
  // The fixed seed yields the same bytes in every run, so both block benchmarks decode identical
  // data.
  std::mt19937 rng(42);
  XBytes b(n);
  // Random values of 0 to 23 sit on a base that rises by 13 every 331 bytes and starts over after
  // seven steps. Bytes 331 to 661 thus lie between 13 and 36, and the maximum, 23 + 78 = 101, fits
  // a byte.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((rng() % 24) + ((i / 331) % 7) * 13);
  return b;
}

struct Block {
  XBytes plain;
  XBytes block;
  std::vector<uint8_t> lzmaStream;  // the .lzma stream inside the block's data
};

// Writes a block with both static switches on, which stay on afterwards, then parses it again to
// cut out the compressed stream for liblzma. It aborts unless the flags are 3, because the slice
// relies on the data being compressed.
Block MakeBlock(size_t size) {
  Block b;
  b.plain = BundleBytes(size);
  XPakFileBlock::isEncryptPakBlock = true;
  XPakFileBlock::isCompressPakBlock = true;
  b.block = XPakFileBlock::WritePakBlockBytes("assets/ui/prefab/window_main.jet", b.plain);
  XPakFileBlock::Parsed parsed;
  if (XPakFileBlock::ParseBlock(b.block, parsed) != XPakFileBlock::ParseResult::Block || parsed.flags != 3)
    std::abort();
  b.lzmaStream.assign(parsed.data.begin() + qvlib::kLzmaPrefix, parsed.data.end());
  return b;
}

void BlockReadOurs(benchmark::State& state) {
  const Block b = MakeBlock(static_cast<size_t>(state.range(0)));
  std::optional<std::string> name;
  for (auto _ : state) {
    state.PauseTiming();
    // Reading takes its input by move, so every iteration needs a fresh copy, made while the timer
    // is paused.
    std::optional<XBytes> input = b.block;  // the loader hands its block over
    state.ResumeTiming();
    auto plain = XPakFileBlock::ReadPakBlockBytes(std::move(input), name);
    if (!plain || plain->size() != b.plain.size()) state.SkipWithError("bad block");
    benchmark::DoNotOptimize(plain);
  }
  // Throughput counts the plain bytes, not the smaller compressed input; the liblzma benchmark
  // does the same.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BlockReadLiblzma(benchmark::State& state) {
  const Block b = MakeBlock(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Allocated inside the timed loop, since our read also produces a new buffer for each block.
    XBytes out(b.plain.size());
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&strm, qvlib::kLzmaDecoderMemLimit) != LZMA_OK) state.SkipWithError("decoder");
    strm.next_in = b.lzmaStream.data();
    strm.avail_in = b.lzmaStream.size();
    strm.next_out = out.data();
    strm.avail_out = out.size();
    // The whole input is supplied at once, so a single call must reach the end of the stream; any
    // other result is reported as an error. The output is neither deciphered nor compared with the
    // plain bytes.
    if (lzma_code(&strm, LZMA_FINISH) != LZMA_STREAM_END) state.SkipWithError("decode");
    lzma_end(&strm);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Ratio(const std::string& what, const std::string& ours, const std::string& reference) const {
    auto a = times.find(ours), b = times.find(reference);
    // A benchmark left out by a filter has no entry, and its ratio is silently skipped.
    if (a == times.end() || b == times.end() || a->second <= 0) return;
    std::printf("ratio %-48s %.3f  (reference time / our time; above 1 = faster than the reference)\n",
                what.c_str(), b->second / a->second);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("PakLookup/FindHashName", LookupPakByName);
  benchmark::RegisterBenchmark("PakLookup/IsPakIndexExist", LookupPakExist);
  benchmark::RegisterBenchmark("PakLookup/std_unordered_map", LookupStdMap);
  // Arg appends the size to the name, so 16 << 10 is reported as "BlockRead/Ours/16384", the key
  // put together again for the ratios below.
  const int64_t sizes[] = {16 << 10, 256 << 10, 2 << 20};
  for (int64_t size : sizes) {
    benchmark::RegisterBenchmark("BlockRead/Ours", BlockReadOurs)->Arg(size)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BlockRead/liblzma", BlockReadLiblzma)->Arg(size)->Unit(benchmark::kMicrosecond);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  reporter.Ratio("name lookup in the pak index vs unordered_map", "PakLookup/FindHashName",
                 "PakLookup/std_unordered_map");
  reporter.Ratio("IsPakIndexExist vs unordered_map", "PakLookup/IsPakIndexExist", "PakLookup/std_unordered_map");
  for (int64_t size : sizes) {
    const std::string s = std::to_string(size);
    reporter.Ratio("block read vs plain liblzma, " + s + " B", "BlockRead/Ours/" + s, "BlockRead/liblzma/" + s);
  }
  // Deletes the temporary directory through the destructor; if no lookup ran, the pointer is null
  // and nothing happens.
  delete gLookups;
  return 0;
}
