// Marches against a plain loop in the same run: 1,000 marches on the world map, each with a
// child model and one crossing on its line, half of them in view, stepped one frame at a time
// through the engine (the map's view step, each march's view test and move step); beside a
// loop over a struct array doing the same view test (the seen area's four edges) and the same
// interpolation, parking the unseen half. Goal: within 3x. Heap allocations and script calls
// per frame are counted for the marches (goal: 0 of each in the steady state). The ratio (of the
// medians when run with repetitions) and the counts are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/script/ScriptState.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "map/XMapLineMover.h"
#include "map/XWorldMap.h"

// Every allocation of the process is counted; GCC cannot see that the replaced operators pair
// malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Vector3;

constexpr int kMarches = 1000;
constexpr float kDt = 1.0f / 60;
constexpr float kSeconds = 100000;  // long enough never to end within a run

// The i-th march's line: the even ones inside the seen area, the odd ones far outside it.
void Line(int i, Vector3& from, Vector3& to, Vector3& crossing) {
  const float z = static_cast<float>(i % 100) - 50;
  const float x = i % 2 ? 3000.0f : -60.0f;
  from = {x, 0, z};
  to = {x + 120, 0, z};
  crossing = {x + 60, 0, z};
}

struct Marches {
  engine::World world;
  script::State state;
  XWorldMap* map = nullptr;
  std::vector<XMapLineMover*> movers;

  Marches() {
    state.DoString("calls = 0; function onCall() calls = calls + 1 end");
    lua_getglobal(state.L(), "onCall");
    script::LuaFunctionPtr onCall = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    auto* cam = engine::GameObject::Create("MapCamera")->AddComponent<engine::Camera>();
    cam->transform()->set_position({0, 200, 0});
    cam->transform()->set_eulerAngles({90, 0, 0});
    map = engine::GameObject::Create("WorldMap")->AddComponent<XWorldMap>();
    map->mapCamera = cam;
    map->isMapActive = true;
    world.Step(kDt);
    for (int i = 0; i < kMarches; ++i) {
      engine::GameObject* go = engine::GameObject::Create("march");
      engine::GameObject::Create("model")->transform()->SetParent(go->transform(), false);
      auto* m = go->AddComponent<XMapLineMover>();
      m->mapWorld = map;
      m->onMapViewVisible = m->onMapLineMoveStatus = m->onMapLineMoveSpeedUp = onCall;
      Vector3 from, to, crossing;
      Line(i, from, to, crossing);
      m->ApplyMovePos(false, false, from, to);
      m->ApplySceneMoveLinePos(from, to);
      m->ApplyMoveCross(false, crossing, {});
      m->SetSceneMoveLeftTime(kSeconds);
      m->ApplySceneMove(true, kSeconds, kSeconds, 0, 0);
      movers.push_back(m);
    }
  }
  long long ScriptCalls() {
    lua_getglobal(state.L(), "calls");
    const auto n = static_cast<long long>(lua_tonumber(state.L(), -1));
    lua_pop(state.L(), 1);
    return n;
  }
};

// The same marches as plain values: the view test against the map's seen area and the
// interpolation of the current stretch, positions written to an array.
struct PlainMarch {
  Vector3 start, to, crossing, from;
  float past = 0, left = 0;
  bool visible = false;
};

struct PlainLoop {
  std::vector<PlainMarch> marches = std::vector<PlainMarch>(kMarches);
  std::vector<Vector3> positions = std::vector<Vector3>(kMarches);
  XWorldMap::Corners corners;
  explicit PlainLoop(const XWorldMap::Corners& c) : corners(c) {
    for (int i = 0; i < kMarches; ++i) {
      PlainMarch& m = marches[static_cast<std::size_t>(i)];
      Line(i, m.from, m.to, m.crossing);
      m.start = m.from;
      m.to = m.crossing;
      m.left = kSeconds * 0.1f;
      positions[static_cast<std::size_t>(i)] = m.from;
    }
  }
  static float Side(Vector3 a, Vector3 b, Vector3 p) { return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x); }
  bool Seen(Vector3 p) const {
    bool left = false, right = false;
    for (std::size_t i = 0; i < 4; ++i) {
      const float s = Side(corners[i], corners[(i + 1) % 4], p);
      left |= s > 0;
      right |= s < 0;
    }
    return !(left && right);
  }
  void Frame() {
    for (std::size_t i = 0; i < marches.size(); ++i) {
      PlainMarch& m = marches[i];
      m.visible = Seen(positions[i]);
      m.past += kDt;
      const float f = std::clamp(m.past / m.left, 0.0f, 1.0f);
      Vector3 p = f >= 1 ? m.to : m.start + (m.to - m.start) * f;
      if (!m.visible) p.y += 5000;
      positions[i] = p;
      // the crossing test of a seen march
      if (m.visible && Vector3::Distance(p, m.from) >= Vector3::Distance(m.from, m.crossing)) m.to = m.crossing;
    }
  }
};

double gAllocationsPerFrame = -1;
double gScriptCallsPerFrame = -1;
XWorldMap::Corners gCorners;

void BM_Marches_Frame(benchmark::State& st) {
  Marches marches;
  for (int i = 0; i < 10; ++i) marches.world.Step(kDt);  // first answers and stretches
  gCorners = marches.map->mapViewCorners();
  long long allocations = 0, frames = 0;
  const long long callsBefore = marches.ScriptCalls();
  for (auto _ : st) {
    const long long before = gAllocations.load(std::memory_order_relaxed);
    marches.world.Step(kDt);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  gAllocationsPerFrame = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : -1;
  gScriptCallsPerFrame = frames ? static_cast<double>(marches.ScriptCalls() - callsBefore) / static_cast<double>(frames) : -1;
  st.counters["allocs/frame"] = gAllocationsPerFrame;
  st.counters["script calls/frame"] = gScriptCallsPerFrame;
}

// The same world with every march switched off: the engine's own frame, for the share the
// marches add.
void BM_Frame_Without_Marches(benchmark::State& st) {
  Marches marches;
  for (XMapLineMover* m : marches.movers) m->set_enabled(false);
  for (int i = 0; i < 10; ++i) marches.world.Step(kDt);
  for (auto _ : st) marches.world.Step(kDt);
}

void BM_Plain_Marches(benchmark::State& st) {
  PlainLoop loop(gCorners);
  for (auto _ : st) {
    loop.Frame();
    benchmark::DoNotOptimize(loop.positions.data());
    benchmark::ClobberMemory();
  }
}

// The marches first: the plain loop takes the seen area they computed.
BENCHMARK(BM_Marches_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Without_Marches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_Marches)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the repetitions when there are some, else the one run.
  double Time(const std::string& name) const {
    auto a = times.find(name + "_median");
    if (a == times.end()) a = times.find(name);
    return a != times.end() ? a->second : 0;
  }
  double Ratio(const char* num, const char* den) const { return Time(den) > 0 ? Time(num) / Time(den) : 0; }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (double r = reporter.Ratio("BM_Marches_Frame", "BM_Plain_Marches"))
    std::printf("ratio %d marches / plain march loop = %.2fx (goal at most 3x)\n", kMarches, r);
  if (double plain = reporter.Time("BM_Plain_Marches"); plain > 0 && reporter.Time("BM_Frame_Without_Marches") > 0)
    std::printf("ratio of the marches' own share of the frame / plain march loop = %.2fx\n",
                (reporter.Time("BM_Marches_Frame") - reporter.Time("BM_Frame_Without_Marches")) / plain);
  if (gAllocationsPerFrame >= 0)
    std::printf("heap allocations per frame of %d marches = %.2f (goal 0)\n", kMarches, gAllocationsPerFrame);
  if (gScriptCallsPerFrame >= 0)
    std::printf("script calls per frame of %d marches = %.2f (goal 0 in the steady state)\n", kMarches,
                gScriptCallsPerFrame);
  benchmark::Shutdown();
  return 0;
}
