// Territory areas and the grid on a 1,000 x 1,000 map, each beside a plain reference in the
// same run:
//   - combining 10,000 territory quads of 10 units in 100 batches once (a mesh per batch, every
//     coordinate set and the indices offset) against a plain loop appending the same vertex and
//     index arrays; goal: at least 0.8 of the loop's speed (a time ratio of at most 1.25);
//   - a steady frame of XMapAreaByLine (100 batches of 100 entries: one queued draw per batch)
//     against the naive road of re-combining every batch every frame; goal: at most 1/20 of its
//     time and no allocation in the steady frame (counted by the global operator new);
//   - the grid's lines at unit 1 (2,002 lines a frame, the steady frame's draw with the line
//     ring and the render log full) against a plain loop filling a preallocated array of the
//     same line records; goal: within 2x. Its allocations per frame are counted too.
// The combined meshes' vertex and index counts are checked against the reference's first.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/RenderLog.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "map/XMapArea.h"
#include "map/XMapAreaByLine.h"
#include "map/XMapGridLines.h"

// Allocations counted while gAllocCounting is set (the steady frame's goal is none).
namespace {
std::atomic<bool> gAllocCounting{false};
std::atomic<long> gAllocs{0};
}  // namespace

// The replacements pair malloc with free themselves; the compiler's pairing check does not see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (gAllocCounting.load(std::memory_order_relaxed)) gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kBatches = 100;
constexpr int kPerBatch = 100;
constexpr float kQuad = 10;  // territory quads of 10 units

struct Map {
  engine::World world;
  std::shared_ptr<engine::Material> material = engine::Material::Create("Test/Area");
  std::vector<std::shared_ptr<engine::Mesh>> quads;
  std::vector<std::vector<engine::CombineInstance>> batches;

  Map() {
    // Quads laid side by side over the 1,000 x 1,000 map, their vertices already in place.
    for (int b = 0; b < kBatches; ++b) {
      std::vector<engine::CombineInstance> entries;
      for (int e = 0; e < kPerBatch; ++e) {
        auto q = XMapAreaMesh::CreateQuad("territory", false);
        const engine::Vector3 at{(static_cast<float>(e) + 0.5f) * kQuad, 0,
                                 (static_cast<float>(b) + 0.5f) * kQuad};
        std::vector<engine::Vector3> v = q->vertices();
        for (auto& p : v) p = p * kQuad + at;
        q->set_vertices(v);
        entries.push_back({q.get(), 0, engine::Matrix4x4::identity()});
        quads.push_back(std::move(q));
      }
      batches.push_back(std::move(entries));
    }
  }
};

Map& TheMap() {
  static Map map;
  return map;
}

// The reference: the same arrays appended by a plain loop, indices offset by the vertices before.
struct Plain {
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uv;
  std::vector<int> indices;
};
Plain AppendPlain(const std::vector<engine::CombineInstance>& entries) {
  Plain out;
  for (const engine::CombineInstance& c : entries) {
    const int offset = static_cast<int>(out.vertices.size());
    const auto& v = c.mesh->vertices();
    out.vertices.insert(out.vertices.end(), v.begin(), v.end());
    const auto& uv = c.mesh->uv();
    out.uv.insert(out.uv.end(), uv.begin(), uv.end());
    for (int i : c.mesh->triangles()) out.indices.push_back(i + offset);
  }
  return out;
}

bool SameCounts() {
  for (const auto& entries : TheMap().batches) {
    auto mesh = engine::Mesh::Create();
    mesh->CombineMeshes(entries, true, false);
    const Plain plain = AppendPlain(entries);
    if (mesh->vertices() != plain.vertices || mesh->triangles() != plain.indices) return false;
  }
  return true;
}

void CombineOurs(benchmark::State& state) {
  Map& map = TheMap();
  for (auto _ : state) {
    for (const auto& entries : map.batches) {
      auto mesh = engine::Mesh::Create();
      mesh->CombineMeshes(entries, true, false);
      benchmark::DoNotOptimize(mesh->vertexCount());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatches * kPerBatch);
}

void CombinePlain(benchmark::State& state) {
  Map& map = TheMap();
  for (auto _ : state)
    for (const auto& entries : map.batches) benchmark::DoNotOptimize(AppendPlain(entries).indices.data());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatches * kPerBatch);
}

// The naive road: every batch re-combined into its mesh every frame, then queued.
class NaiveAreas : public engine::MonoBehaviour {
 public:
  std::vector<XMapAreaBatchLine> batches;

  void DrawMapArea() {
    for (XMapAreaBatchLine& b : batches) {
      if (!b.Mesh) b.Mesh = engine::Mesh::Create();
      b.Mesh->CombineMeshes(b.CombineInstance, true, false);
      engine::Graphics::DrawMesh(b.Mesh.get(), engine::Matrix4x4::identity(), b.Material.get(), b.Layer);
    }
  }
};

template <class Areas>
Areas* MakeAreas(const char* name) {
  Map& map = TheMap();
  auto* areas = engine::GameObject::Create(name)->AddComponent<Areas>();
  for (const auto& entries : map.batches) {
    XMapAreaBatchLine b;
    b.Material = map.material;
    b.CombineInstance = entries;
    if constexpr (std::is_same_v<Areas, XMapAreaByLine>)
      areas->areaBatchLines.push_back(std::move(b));
    else
      areas->batches.push_back(std::move(b));
  }
  return areas;
}

template <class Areas>
void SteadyFrame(benchmark::State& state) {
  Map& map = TheMap();
  auto* areas = MakeAreas<Areas>("areas");
  map.world.Step(0.02f);  // the first frame combines
  map.world.Step(0.02f);
  long allocs = 0;
  for (auto _ : state) {
    gAllocs = 0;
    gAllocCounting = true;
    areas->DrawMapArea();
    gAllocCounting = false;
    allocs = gAllocs;
    state.PauseTiming();
    map.world.Step(0.0f);  // the frame ends: the queue empties
    state.ResumeTiming();
  }
  state.counters["allocsPerFrame"] = static_cast<double>(allocs);
  engine::Destroy(areas->gameObject());
  map.world.Step(0.02f);
}

// Each side's frame work alone: the frame that empties the draw queue is not timed.
void SteadyNaive(benchmark::State& state) { SteadyFrame<NaiveAreas>(state); }
void SteadyOurs(benchmark::State& state) { SteadyFrame<XMapAreaByLine>(state); }

struct Grid {
  XMapGridLines* grid = nullptr;
  Grid() {
    engine::Shader::AddToEngineSet(engine::Shader::Create(XMapGridLines::kShaderName));
    grid = engine::GameObject::Create("grid")->AddComponent<XMapGridLines>();
    grid->gridUnit = 1;
    grid->gridSize = {1000, 0, 1000};
    grid->gridCenterPos = {500, 0, 500};
    grid->RebuildGridLines();
  }
};

// A steady frame's draw: the line ring and the render log are full and take the new lines and
// record in place of the oldest.
void GridOurs(benchmark::State& state) {
  TheMap();
  static Grid g;
  g.grid->DrawGridLines();
  if (engine::GL::LinesOf(*engine::RenderLog::last()).size() != 2002) state.SkipWithError("not 2,002 lines");
  long allocs = 0;
  for (auto _ : state) {
    gAllocs = 0;
    gAllocCounting = true;
    g.grid->DrawGridLines();
    gAllocCounting = false;
    allocs = gAllocs;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(allocs);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2002);
}

void GridPlain(benchmark::State& state) {
  std::vector<engine::GLLineRecord> lines(2002);
  const engine::Color green = engine::Color::green();
  for (auto _ : state) {
    std::size_t n = 0;
    for (int s = 0; s <= 1000; ++s) lines[n++] = {0, 0, 0, 0, green, {0, 0, float(s)}, {1000, 0, float(s)}};
    for (int s = 0; s <= 1000; ++s) lines[n++] = {0, 0, 0, 0, green, {float(s), 0, 0}, {float(s), 0, 1000}};
    benchmark::DoNotOptimize(lines.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2002);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the run; without, the single run does.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.str()))
        times[run.run_name.str()] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[run.run_name.str()] = run.GetAdjustedRealTime();
        medians.insert(run.run_name.str());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Ratio(const char* what, const std::string& ours, const std::string& reference,
             const char* goal) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-52s %.3f  (our time / reference time; goal %s)\n", what, a->second / b->second,
                goal);
  }
  std::map<std::string, double> times;
  std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
  engine::LogCapture quiet;
  if (!SameCounts()) {
    std::printf("combined batches differ from the plain appended arrays\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Combine/Ours", CombineOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Combine/PlainAppend", CombinePlain)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SteadyFrame/XMapAreaByLine", SteadyOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("SteadyFrame/RecombineEveryFrame", SteadyNaive)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Grid/Ours", GridOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Grid/PlainLoop", GridPlain)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d quads in %d batches: combined vertices and indices equal the plain arrays\n",
              kBatches * kPerBatch, kBatches);
  reporter.Ratio("combine once vs plain append", "Combine/Ours", "Combine/PlainAppend", "at most 1.25");
  reporter.Ratio("steady XMapAreaByLine frame vs re-combining", "SteadyFrame/XMapAreaByLine",
                 "SteadyFrame/RecombineEveryFrame", "at most 0.05, no allocation");
  reporter.Ratio("2,002 grid lines vs a preallocated loop", "Grid/Ours", "Grid/PlainLoop", "within 2");
  return 0;
}
