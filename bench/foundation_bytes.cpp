// Byte-level foundation: MD5 against OpenSSL's, cipher and name-hash throughput, name-table lookups
// against std::unordered_map<std::string, ...> over the same names. Ratios are printed at the end.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/XCrypt.h"
#include "foundation/XHashNameTable.h"
#include "foundation/XMd5.h"

namespace {

// The size doubles as the seed, so a given size yields the same bytes in each run, and both MD5
// benchmarks hash identical input. One generator output is spent per byte and only its low eight
// bits are kept.
std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937_64 rng(n);
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// The argument is the buffer size in bytes. The same buffer is hashed each time, and bytes
// processed are iterations times size, which gives the report its throughput.
void Md5Ours(benchmark::State& state) {
  auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto digest = XMd5::Digest(data);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Md5OpenSsl(benchmark::State& state) {
  auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  // The context and the algorithm are obtained once, outside the timing. EVP_DigestInit_ex
  // restarts the same context for each digest, so no context allocation is measured.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const EVP_MD* md5 = EVP_md5();
  for (auto _ : state) {
    unsigned char digest[16];
    unsigned int len = 0;
    EVP_DigestInit_ex(ctx, md5, nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, digest, &len);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void CipherEncrypt(benchmark::State& state) {
  auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The buffer is not refilled between iterations, which keeps any copying out of the time.
    // ClobberMemory makes the compiler treat memory as observed, so the writes cannot be
    // discarded.
    XCrypt::XEncrypt(0x12345678u, data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void CipherDecrypt(benchmark::State& state) {
  auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The input is random bytes, not the result of an encryption; the figure is about speed and
    // checks no round trip.
    XCrypt::XDecrypt(0x12345678u, data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Reference: the published cipher over native little-endian words, the same arithmetic without
// our big-endian word handling.
void CipherClassic(benchmark::State& state) {
  auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  // Points at the fifth block of 256 words. The loop indexes it with the low byte of the key, so
  // it reads list entries 0x400 to 0x4FF; the first word, with key byte 0x78, uses entry 0x478.
  const uint32_t* table = XCrypt::CryptKeyList().data() + 0x400;
  for (auto _ : state) {
    // Both values restart on each pass, so no pass depends on where the previous one ended.
    uint32_t key = 0x12345678u, seed = 0xEEEEEEEE;
    // Whole words only: one to three bytes left at the end would stay as they are. The registered
    // size of 1 << 20 bytes divides evenly into 262,144 words.
    for (size_t k = 0; k + 4 <= data.size(); k += 4) {
      uint32_t w;
      // memcpy reads the word without alignment or aliasing trouble.
      std::memcpy(&w, &data[k], 4);
      seed += table[key & 0xFF];
      // The result goes to a separate variable because the seed update below still needs the input
      // word.
      uint32_t out = w ^ (key + seed);
      // The key moves on only after it has been used for this word. Unsigned arithmetic wraps,
      // which the cipher depends on.
      key = ((~key << 21) + 0x11111111) | (key >> 11);
      // Mixes the input word into the seed, so each word affects the ones after it. The shift and
      // the addition together multiply the old seed by 33.
      seed = w + seed + (seed << 5) + 3;
      std::memcpy(&data[k], &out, 4);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Bundle-like names of the sizes the pak index holds.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    const char* folders[] = {"ui/wnd/", "map/tile/", "model/hero/", "lua/game/", "effect/skill/"};
    for (int i = 0; i < 20000; ++i) {
      // Since 7919 and 100003 share no factor, all 20,000 numbers differ and no name repeats. Item
      // 13 gives 102947 % 100003 = 2944 in folder 3, so "lua/game/item_2944.jet". The largest
      // product, 158,372,081, still fits an int.
      out.push_back(std::string(folders[i % 5]) + "item_" + std::to_string(i * 7919 % 100003) + ".jet");
    }
    return out;
  }();
  return names;
}

// The same count of names spread over 1000 folders, taken in an order that never stays in one.
const std::vector<std::string>& ScatteredNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 20000; ++i) {
      // 7919 and 1000 share no factor, so any 1000 consecutive names visit each folder once: the
      // sequence starts 0, 919, 838. Each folder ends up with 20 names.
      out.push_back("res/folder_" + std::to_string(i * 7919 % 1000) + "/item_" + std::to_string(i) + ".jet");
    }
    return out;
  }();
  return names;
}

// Adds nothing to the hash fields it inherits, so the benchmarks measure the table and not a
// payload.
struct Record : XHashNameBlizz {};

// Adds each record with the flag false and rebuilds once at the end, whereas InPlaceTable passes
// true and makes no rebuild call. NameTableRebuild times this same sequence.
XHashNameTable<Record> BuildBulk(const std::vector<std::string>& names) {
  XHashNameTable<Record> t;
  for (const std::string& name : names) {
    auto r = std::make_shared<Record>();
    r->SetHashName(name);
    t.AddHashValue(r, false);
  }
  t.RebuildHashNameTable();
  return t;
}

// One table shared by the by-name and the by-triple lookups, which makes their times comparable.
XHashNameTable<Record>& BulkTable() {
  static XHashNameTable<Record> table = BuildBulk(Names());
  return table;
}

// Filled one name at a time and never rebuilt, as the silent-update list is.
XHashNameTable<Record>& InPlaceTable() {
  static XHashNameTable<Record> table = [] {
    XHashNameTable<Record> t;
    for (const std::string& name : Names()) {
      auto r = std::make_shared<Record>();
      r->SetHashName(name);
      t.AddHashValue(r, true);
    }
    return t;
  }();
  return table;
}

using StdNameMap = std::unordered_map<std::string, std::shared_ptr<Record>>;
// The map owns a copy of each name and a record whose hash fields are never set, as lookups here
// go by the string.
StdNameMap BuildStdMap(const std::vector<std::string>& names) {
  StdNameMap m;
  for (const std::string& name : names) m.emplace(name, std::make_shared<Record>());
  return m;
}
StdNameMap& StdMap() {
  static StdNameMap map = BuildStdMap(Names());
  return map;
}

// Looks the names up in their insertion order, going round for as long as the library asks.
// Hashing the name is part of the measured work. The list must not be empty, since names[0] is
// read before any size check.
void LookupTableByName(benchmark::State& state, XHashNameTable<Record>& table,
                       const std::vector<std::string>& names = Names()) {
  size_t i = 0;
  for (auto _ : state) {
    const auto& found = table.FindHashName(names[i]);
    benchmark::DoNotOptimize(found.get());
    // Wraps with a comparison, so no division adds to the cost of such a short operation: after
    // index 19999 comes 0.
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void NameTableBulk(benchmark::State& state) { LookupTableByName(state, BulkTable()); }
void NameTableInPlace(benchmark::State& state) { LookupTableByName(state, InPlaceTable()); }
void NameTableScattered(benchmark::State& state) {
  // Static because the library may call this function several times while settling on an iteration
  // count; only the first call builds the table.
  static XHashNameTable<Record> table = BuildBulk(ScatteredNames());
  LookupTableByName(state, table, ScatteredNames());
}

void NameTableByTriple(benchmark::State& state) {
  auto& table = BulkTable();
  // The three hash values of each name are worked out before the loop, so the timing leaves out
  // string hashing and covers only the search by numbers.
  std::vector<std::array<uint32_t, 3>> triples;
  for (const std::string& name : Names()) {
    Record r;
    r.SetHashName(name);
    triples.push_back({r.hashOffset, r.hashA, r.hashB});
  }
  size_t i = 0;
  for (auto _ : state) {
    const auto& t = triples[i];
    const auto& found = table.FindHashName(t[0], t[1], t[2]);
    benchmark::DoNotOptimize(found.get());
    if (++i == triples.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void LookupStdMap(benchmark::State& state, const StdNameMap& map, const std::vector<std::string>& names) {
  size_t i = 0;
  for (auto _ : state) {
    // the record's own pointer, as the table hands it out: no count traffic on either side
    auto it = map.find(names[i]);
    const Record* found = it == map.end() ? nullptr : it->second.get();
    benchmark::DoNotOptimize(found);
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
void StdUnorderedMap(benchmark::State& state) { LookupStdMap(state, StdMap(), Names()); }
void StdUnorderedMapScattered(benchmark::State& state) {
  // Holds the same names in the same order as NameTableScattered, so the pair differs only in the
  // container.
  static const StdNameMap map = BuildStdMap(ScatteredNames());
  LookupStdMap(state, map, ScatteredNames());
}

void NameTableRebuild(benchmark::State& state) {
  // Records are created and hashed once, outside the timing. An iteration then covers filling an
  // empty table, rebuilding it and destroying it.
  std::vector<std::shared_ptr<Record>> records;
  for (const std::string& name : Names()) {
    auto r = std::make_shared<Record>();
    r->SetHashName(name);
    records.push_back(r);
  }
  for (auto _ : state) {
    XHashNameTable<Record> t;
    for (const auto& r : records) t.AddHashValue(r, false);
    t.RebuildHashNameTable();
    benchmark::DoNotOptimize(t.GroupCount());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}

// Keeps each run's time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Skips the aggregate rows that repetitions add, such as mean and median. CPU time is kept,
      // and if a name is repeated the last run counts.
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // A missing entry, for example after filtering, or a divisor that is not positive gives no line.
  // If ours takes 20 ns and the reference 50 ns, it prints 2.500.
  void Ratio(const char* what, const std::string& ours, const std::string& reference) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || a->second <= 0) return;
    std::printf("ratio %-44s %.3f  (reference time / our time; above 1 = faster than the reference)\n", what,
                b->second / a->second);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // The library appends the argument to the name, as in "Md5/Ours/1048576". The size strings used
  // for the ratio lines must spell out these same numbers, or their lines silently disappear.
  for (int64_t size : {64, 4096, 1 << 20, 16 << 20}) {
    benchmark::RegisterBenchmark("Md5/Ours", Md5Ours)->Arg(size);
    benchmark::RegisterBenchmark("Md5/OpenSSL", Md5OpenSsl)->Arg(size);
  }
  benchmark::RegisterBenchmark("Cipher/Encrypt", CipherEncrypt)->Arg(1 << 20);
  // Decryption, like the rebuild benchmark below, appears only in the normal report and has no
  // ratio line.
  benchmark::RegisterBenchmark("Cipher/Decrypt", CipherDecrypt)->Arg(1 << 20);
  benchmark::RegisterBenchmark("Cipher/ClassicLittleEndian", CipherClassic)->Arg(1 << 20);
  benchmark::RegisterBenchmark("NameLookup/XHashNameTable_bulk", NameTableBulk);
  benchmark::RegisterBenchmark("NameLookup/XHashNameTable_inplace", NameTableInPlace);
  benchmark::RegisterBenchmark("NameLookup/XHashNameTable_triple", NameTableByTriple);
  benchmark::RegisterBenchmark("NameLookup/std_unordered_map", StdUnorderedMap);
  benchmark::RegisterBenchmark("NameLookup/XHashNameTable_scattered", NameTableScattered);
  benchmark::RegisterBenchmark("NameLookup/std_unordered_map_scattered", StdUnorderedMapScattered);
  benchmark::RegisterBenchmark("NameTable/Rebuild20000", NameTableRebuild);

  benchmark::Initialize(&argc, argv);
  // An unknown flag ends the program with status 1 before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  for (const char* size : {"64", "4096", "1048576", "16777216"}) {
    // The temporary label lives until the call returns, which is long enough because Ratio prints
    // it without storing the pointer.
    reporter.Ratio((std::string("MD5 ours vs OpenSSL, ") + size + " B").c_str(),
                   std::string("Md5/Ours/") + size, std::string("Md5/OpenSSL/") + size);
  }
  reporter.Ratio("cipher (big-endian words) vs classic LE words", "Cipher/Encrypt/1048576",
                 "Cipher/ClassicLittleEndian/1048576");
  reporter.Ratio("name lookup (bulk table) vs unordered_map", "NameLookup/XHashNameTable_bulk",
                 "NameLookup/std_unordered_map");
  reporter.Ratio("name lookup (in-place table) vs unordered_map", "NameLookup/XHashNameTable_inplace",
                 "NameLookup/std_unordered_map");
  reporter.Ratio("name lookup (1000 folders) vs unordered_map", "NameLookup/XHashNameTable_scattered",
                 "NameLookup/std_unordered_map_scattered");
  // The two sides do different work: the map hashes and compares a string, while the triple
  // arrives already computed.
  reporter.Ratio("triple lookup vs unordered_map by name", "NameLookup/XHashNameTable_triple",
                 "NameLookup/std_unordered_map");
  return 0;
}
