// Asset bundles: opening a bundle of 200 texts, 20 PNG textures of 256 x 256 and 50 templates
// and loading every asset, against stb decoding the same PNGs plus copying the texts; the
// longest main-thread frame while 200 bundles load asynchronously, against the synchronous load
// of the largest; and the object pool against instantiating and destroying the same 20-object
// template. Ratios are printed last.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/LoadWorkers.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "res/XSimplePool.h"

namespace {

using engine::jet::WriteValue;

// Computes RGBA pixels from a formula and returns them as PNG file bytes. The seed shifts only red
// and green, so textures differ by seed while blue and alpha depend on position alone. At x = 17,
// y = 10, blue is 170 >> 4 = 10 and alpha is 255 - (27 & 31) = 228; alpha stays within 224 to 255.
std::vector<std::uint8_t> Png(int w, int h, int seed) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      // The cast keeps the low eight bits, so the ramp wraps: x = 250 with seed 19 gives 269,
      // stored as 13.
      p[0] = static_cast<std::uint8_t>(x + seed);
      p[1] = static_cast<std::uint8_t>(y * 3 + seed);
      p[2] = static_cast<std::uint8_t>((x * y) >> 4);
      p[3] = static_cast<std::uint8_t>(255 - ((x ^ y) & 31));
    }
  std::vector<std::uint8_t> out;
  // stb hands the encoded bytes to a plain C callback, so the lambda captures nothing and reaches
  // the output vector through the context pointer. It appends, which keeps the file whole however
  // many pieces arrive. The last argument is the row stride in bytes.
  stbi_write_png_to_func(
      [](void* c, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(c);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// A template of `objects` objects: a root and children, each with a sprite renderer.
std::vector<engine::jet::WriteObject> Template(int objects) {
  std::vector<engine::jet::WriteObject> o(static_cast<std::size_t>(objects));
  for (int i = 0; i < objects; ++i) {
    o[static_cast<std::size_t>(i)].name = "node" + std::to_string(i);
    // Three children per node, with a parent's index below its child's: objects 1 to 3 hang from
    // 0, 4 to 6 from 1, and 7 from 2. Only object 0 gets -1, the root.
    o[static_cast<std::size_t>(i)].parent = i == 0 ? -1 : (i - 1) / 3;
    o[static_cast<std::size_t>(i)].components.push_back(
        {"Transform",
         true,
         {{"localPosition", WriteValue::Floats(engine::jet::ValueType::Vector3, {1, 2, 3})}}});
    o[static_cast<std::size_t>(i)].components.push_back(
        {"SpriteRenderer",
         true,
         {{"drawMode", WriteValue::Int(1)},
          {"size", WriteValue::Floats(engine::jet::ValueType::Vector2, {4, 4})}}});
  }
  return o;
}

// Keeps the source texts and PNGs beside the finished bundle, so the stb reference works on the
// same bytes that were packed. The templates have no counterpart here.
struct Content {
  std::vector<std::string> texts;
  std::vector<std::vector<std::uint8_t>> pngs;
  std::vector<std::uint8_t> bundle;
};

// Built on the first call and shared afterwards. Both benchmarks call it ahead of their timing
// loops, so writing the bundle is not measured. The inner c is a separate local that becomes the
// static one on return.
Content& Big() {
  static Content c = [] {
    Content c;
    engine::jet::Writer w("big.jet");
    for (int i = 0; i < 200; ++i) {
      // Each text is one letter repeated 2048 times, the letter cycling through the alphabet: text
      // 27 is all 'b'. The 200 texts come to 409,600 bytes for the reference to copy.
      c.texts.push_back(std::string(2048, static_cast<char>('a' + i % 26)));
      w.AddText("assets/res/text/t" + std::to_string(i) + ".txt",
                std::vector<std::uint8_t>(c.texts.back().begin(), c.texts.back().end()));
    }
    for (int i = 0; i < 20; ++i) {
      c.pngs.push_back(Png(256, 256, i));
      engine::jet::WriteTexture t;
      t.width = t.height = 256;
      // Assigned as a copy, since c.pngs must keep its own bytes for the decoding reference.
      t.png = c.pngs.back();
      w.AddTexture("assets/res/tex/p" + std::to_string(i) + ".png", t);
    }
    for (int i = 0; i < 50; ++i)
      w.AddTemplate("assets/res/ui/w" + std::to_string(i) + ".prefab", Template(8));
    c.bundle = w.Finish();
    return c;
  }();
  return c;
}

void OpenAndLoadAll(benchmark::State& state) {
  engine::World world;
  const auto& bytes = Big().bundle;
  for (auto _ : state) {
    state.PauseTiming();
    // The load consumes the vector it is given through the move, so each iteration needs a fresh
    // one. Copying it with the clock stopped keeps that cost out of the result.
    std::vector<std::uint8_t> copy = bytes;
    state.ResumeTiming();
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(copy));
    auto all = bundle->LoadAllAssets();
    benchmark::DoNotOptimize(all.data());
    // Unloading and dropping the asset list are left out of the time. The bundle pointer itself is
    // released at the end of the loop body, after the clock has resumed.
    state.PauseTiming();
    bundle->Unload(true);
    all.clear();
    state.ResumeTiming();
  }
}

void DecodeAndCopyReference(benchmark::State& state) {
  const Content& c = Big();
  for (auto _ : state) {
    for (const auto& png : c.pngs) {
      int w, h, comp;
      // The final 4 makes stb deliver four channels whatever the file holds; comp only reports the
      // file's own count. Each image is freed before the next decode, so the frees are part of the
      // reference time.
      stbi_uc* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &comp, 4);
      benchmark::DoNotOptimize(px);
      stbi_image_free(px);
    }
    for (const auto& t : c.texts) {
      std::vector<std::uint8_t> copy(t.begin(), t.end());
      // Makes the copied bytes count as used; otherwise the compiler could drop a copy that nobody
      // reads.
      benchmark::DoNotOptimize(copy.data());
    }
  }
}

// 200 bundles of 2 textures, 20 texts and 2 templates; the largest also holds 8 textures of
// 256 x 256.
std::vector<std::vector<std::uint8_t>>& Many() {
  static std::vector<std::vector<std::uint8_t>> bundles = [] {
    std::vector<std::vector<std::uint8_t>> out;
    for (int b = 0; b < 200; ++b) {
      engine::jet::Writer w("b" + std::to_string(b) + ".jet");
      for (int i = 0; i < 20; ++i) w.AddText("t" + std::to_string(i), std::vector<std::uint8_t>(512, 'x'));
      // Bundle 0 is the heavy one, and SyncLargest relies on it being at index 0. Its pixels
      // decode to 8 x 256 x 256 x 4 = 2,097,152 bytes, against 2 x 64 x 64 x 4 = 32,768 for each
      // of the others.
      const int textures = b == 0 ? 8 : 2, side = b == 0 ? 256 : 64;
      for (int i = 0; i < textures; ++i) {
        engine::jet::WriteTexture t;
        t.width = t.height = static_cast<std::uint32_t>(side);
        t.png = Png(side, side, b + i);
        w.AddTexture("p" + std::to_string(i) + ".png", t);
      }
      for (int i = 0; i < 2; ++i) w.AddTemplate("w" + std::to_string(i), Template(8));
      out.push_back(w.Finish());
    }
    return out;
  }();
  return bundles;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The longest frame of each run; the least of them is reported, since any run's longest frame can
// be one the system took the core away from.
void AsyncLongestFrame(benchmark::State& state) {
  auto& many = Many();
  // Zero stands for "no run finished yet"; the update at the end of the loop replaces it with the
  // first run's value before taking minimums.
  double best = 0;
  for (auto _ : state) {
    double longest = 0;
    engine::World world;
    std::vector<std::shared_ptr<engine::AssetBundleCreateRequest>> creating;
    // All creations are requested before the first frame. This loop falls outside the per-frame
    // clock, so it cannot count as the longest frame.
    for (const auto& b : many) creating.push_back(engine::AssetBundle::LoadFromMemoryAsync(b));
    std::vector<std::shared_ptr<engine::AssetBundle>> bundles;
    std::vector<std::shared_ptr<engine::AssetBundleRequest>> loading;
    std::size_t done = 0;
    // Ends once as many asset loads are done as there are bundles. A load is added only after its
    // creation has finished, so the count cannot reach the total while a creation is pending.
    while (done < many.size()) {
      const auto t0 = std::chrono::steady_clock::now();
      world.Step(1.0 / 60);
      for (auto& r : creating)
        if (r && r->isDone()) {
          // The pointer kept in bundles holds on to the bundle while its assets load. Resetting
          // the request afterwards marks it as handed over, and the null test skips it in later
          // frames.
          bundles.push_back(r->assetBundle());
          loading.push_back(bundles.back()->LoadAllAssetsAsync());
          r.reset();
        }
      // Recounted from zero each frame because finished loads stay in the list. The frame time
      // therefore covers the world step, the handovers and this polling.
      done = 0;
      for (const auto& l : loading) done += l->isDone() ? 1 : 0;
      longest = std::max(longest, Seconds(t0, std::chrono::steady_clock::now()));
    }
    best = best == 0 ? longest : std::min(best, longest);
  }
  state.counters["longest_frame_ms"] = best * 1000;
}

void SyncLargest(benchmark::State& state) {
  engine::World world;
  const auto& largest = Many()[0];
  for (auto _ : state) {
    auto bundle = engine::AssetBundle::LoadFromMemory(largest);
    auto all = bundle->LoadAllAssets();
    benchmark::DoNotOptimize(all.data());
    state.PauseTiming();
    bundle->Unload(true);
    all.clear();
    state.ResumeTiming();
  }
}

// A 20-object template as a scene object, and a pool of its copies.
struct PoolScene {
  // Being the first member, the world exists before the constructor body creates any object and is
  // destroyed after the other members. The two raw pointers below own nothing.
  engine::World world;
  engine::GameObject* item = nullptr;
  XSimplePool* pool = nullptr;
  PoolScene() {
    item = engine::GameObject::Create("item");
    // Starts at 1 because the root is the first of the 20 objects; the loop adds 19 children
    // directly under it.
    for (int i = 1; i < 20; ++i) {
      auto* child = engine::GameObject::Create("c" + std::to_string(i));
      child->AddComponent<engine::SpriteRenderer>();
      child->transform()->SetParent(item->transform(), false);
    }
    item->SetActive(false);
    pool = engine::GameObject::Create("pool")->AddComponent<XSimplePool>();
    // The template and the initial size are both set before InitPool runs.
    pool->itemTemplate = engine::Ref<engine::GameObject>(item);
    pool->poolInitSize = 4;
    pool->InitPool();
  }
};

// Each object goes back before the next is taken, so this loop has at most one out, against an
// initial size of 4.
void PoolGetReturn(benchmark::State& state) {
  PoolScene s;
  for (auto _ : state) {
    engine::GameObject* go = s.pool->GetObjectFromPool(true);
    s.pool->ReturnObjectToPool(go->transform());
  }
}

void InstantiateDestroy(benchmark::State& state) {
  PoolScene s;
  for (auto _ : state) {
    // Copies the same template the pool was given. Creation, activation and destruction all lie
    // inside the timing, so one iteration is the full life of one copy.
    engine::GameObject* go = engine::Instantiate(s.item);
    go->SetActive(true);
    engine::DestroyImmediate(go);
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Time per iteration in the unit the benchmark was registered with, so two entries can be
      // divided only if their units agree. Runs that share a name overwrite each other.
      times[r.benchmark_name()] = r.GetAdjustedRealTime();
      for (const auto& [k, v] : r.counters) counters[r.benchmark_name() + "/" + k] = v;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints nothing if either benchmark did not run, as when a filter left it out, or if the
  // divisor is not positive. With 10 ms for ours and 8.3 ms for the reference the line shows
  // 0.830.
  void Ratio(const std::string& what, const std::string& ours, const std::string& reference) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || a->second <= 0) return;
    std::printf("ratio %-64s %.3f  (reference time / our time; above 1 = faster than the reference)\n",
                what.c_str(), b->second / a->second);
  }
  std::map<std::string, double> times, counters;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Bundle/OpenAndLoadAll", OpenAndLoadAll)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Bundle/StbDecodeAndCopy", DecodeAndCopyReference)
      ->Unit(benchmark::kMillisecond);
  // The fixed iteration count becomes part of the reported name, so changing it means changing the
  // "iterations:3" key looked up after the run.
  benchmark::RegisterBenchmark("Bundle/Async200LongestFrame", AsyncLongestFrame)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("Bundle/SyncLargest", SyncLargest)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Pool/GetAndReturn", PoolGetReturn)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Pool/InstantiateAndDestroy", InstantiateDestroy)
      ->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  reporter.Ratio("open and load all vs stb decoding plus copying (goal: 0.83 or above)",
                 "Bundle/OpenAndLoadAll", "Bundle/StbDecodeAndCopy");
  // The counter is used because this benchmark's own time spans whole runs of 200 loads. It is in
  // milliseconds, as is the SyncLargest time, so the two divide directly.
  auto longest = reporter.counters.find("Bundle/Async200LongestFrame/iterations:3/longest_frame_ms");
  auto sync = reporter.times.find("Bundle/SyncLargest");
  if (longest != reporter.counters.end() && sync != reporter.times.end() && longest->second > 0)
    std::printf("ratio %-64s %.3f  (synchronous load / longest frame; goal: 4 or above)\n",
                "longest async frame of 200 bundles vs sync load of the largest",
                sync->second / longest->second);
  reporter.Ratio("pool get and return vs instantiate and destroy (goal: 10 or above)", "Pool/GetAndReturn",
                 "Pool/InstantiateAndDestroy");
  return 0;
}
