// Way curves in one run, against a reference:
//   - lookups by distance on one curve of 10,000 key points: the curve's own lookup (the first
//     key point at or past the distance, interpolated from the one before) against std::lower_bound
//     over the same key points followed by the same interpolation, for the same 4,096 seeded
//     distances; the answers are checked equal before timing.
//   - a 10 km road at spacing 0.5 (ten curves of 1 km): a segment's whole rebuild (sampling,
//     bending every ring vertex, the closed-ring triangles, the mesh write and upload) against a
//     plain loop that fills the same vertex, normal, texture and index arrays from the same sample
//     points; the arrays are checked equal first, and the heap allocations of each are reported.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "ai/XWayCurveMeta.h"
#include "ai/XWayCurvePath.h"
#include "ai/XWayMeshExtrusion.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/World.h"

// Counts heap allocations, for the allocation figures of the road.
namespace {
// Constant-initialized, so it is ready before the first allocation made during static start-up.
// Callers read it before and after a timed loop and use the difference; it is never reset.
std::atomic<long long> gAllocations{0};
}
// Replaces the global operator new for the whole program, so allocations inside the engine count
// as well as those of the benchmark bodies. The default new[] forwards here too.
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failed allocation; asking for one byte
  // instead keeps a zero-sized new valid.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both deletes must pair with the malloc above. The sized form is replaced as well, because the
// compiler may call either one.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kSteps = 9999;  // 10,000 key points
constexpr int kQueries = 4096;

// Copies of a Way share the same path, so the curve that curve() refers to survives the return
// from the building lambda.
struct Way {
  std::shared_ptr<XWayCurveMetaPath> path = std::make_shared<XWayCurveMetaPath>();
  std::vector<float> distances;
  const XWayCurveMetaBezier& curve() const { return *path->wayCurves[0]; }
};

// Built once, on first use. SameAnswers is the first caller, so the set-up cost falls outside the
// timed loops and both lookup benchmarks read the same curve and the same distances.
const Way& TheWay() {
  static const Way way = [] {
    Way w;
    auto a = std::make_shared<XWayCurveMetaNode>(), b = std::make_shared<XWayCurveMetaNode>();
    a->nodePosition = {0, 0, 0};
    a->nodeDirection = {300, 0, 400};
    a->nodeSamplesCount = kSteps;
    b->nodePosition = {1000, 0, 0};
    b->nodeDirection = {1300, 0, -400};
    w.path->wayNodes = {a, b};
    w.path->wayCurves = {std::make_shared<XWayCurveMetaBezier>(), std::make_shared<XWayCurveMetaBezier>()};
    // Has to run before curveLength is read below, as that length is the upper end of the random
    // range.
    w.path->InitWayCurvePath();
    // The fixed seed gives the same distances in every run, so timings can be compared between
    // runs of the same build.
    std::mt19937 random(41);
    std::uniform_real_distribution<float> along(0, w.curve().curveLength);
    for (int i = 0; i < kQueries; ++i) w.distances.push_back(along(random));
    return w;
  }();
  return way;
}

// The reference: the standard library's lower bound, then the same interpolation.
std::optional<XWayCurveMetaPoint> ReferenceLookup(const XWayCurveMetaBezier& c, float d, int32_t& index) {
  index = -1;
  const auto& kp = c.curveKeyPoints;
  // Written as !(d >= 0) rather than d < 0 so that NaN is refused too. A refused distance leaves
  // index at -1.
  if (!(d >= 0) || kp.empty() || c.curveLength < d) return std::nullopt;
  // Finds the first key point whose distance is not below d; among equal distances that is the
  // first of them, which the index comparison in SameAnswers relies on.
  auto it = std::lower_bound(kp.begin(), kp.end(), d,
                             [](const XWayCurveMetaPoint& p, float v) { return p.pointDistance < v; });
  if (it == kp.end()) return std::nullopt;
  index = static_cast<int32_t>(it - kp.begin());
  // The first key point has no predecessor to interpolate from, so it is returned as it is.
  if (it == kp.begin()) return *it;
  const XWayCurveMetaPoint& a = *(it - 1);
  // The divisor is above zero, because a lies below d and *it does not. With key points at 0, 0.5
  // and 1.0 and d = 0.7, it is the third one (index 2) and the factor is 0.2 / 0.5 = 0.4.
  return XWayCurveMetaPoint::Lerp(a, *it, (d - a.pointDistance) / (it->pointDistance - a.pointDistance));
}

bool SameAnswers() {
  const Way& w = TheWay();
  for (float d : w.distances) {
    // The two start values differ, so a lookup that never writes its index cannot pass by matching
    // the other one.
    int32_t ours = -2, theirs = -3;
    auto a = w.curve().FindPointAndIndexByDistance(d, ours);
    auto b = ReferenceLookup(w.curve(), d, theirs);
    // Positions are compared exactly, without tolerance, so the curve's lookup must do the same
    // float arithmetic as the reference. A miss on either side also fails, since the distances
    // were drawn from within the curve.
    if (ours != theirs || !a || !b || !(a->pointPosition == b->pointPosition)) return false;
  }
  return true;
}

void LookupOurs(benchmark::State& state) {
  const Way& w = TheWay();
  for (auto _ : state)
    for (float d : w.distances) {
      int32_t index = -1;
      // DoNotOptimize keeps the compiler from dropping a lookup whose result nobody reads; the
      // index gets the same treatment.
      benchmark::DoNotOptimize(w.curve().FindPointAndIndexByDistance(d, index));
      benchmark::DoNotOptimize(index);
    }
  // One iteration of state covers the whole set of 4,096 distances, so the item count is scaled up
  // to report single lookups per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQueries);
  state.counters["keyPoints"] = static_cast<double>(w.curve().Count());
}

void LookupLowerBound(benchmark::State& state) {
  const Way& w = TheWay();
  for (auto _ : state)
    for (float d : w.distances) {
      int32_t index = -1;
      benchmark::DoNotOptimize(ReferenceLookup(w.curve(), d, index));
      benchmark::DoNotOptimize(index);
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQueries);
}

// ---- the road ----

using engine::Vector2;
using engine::Vector3;

// The pointers do not own what they point to. vertices stays 0 until SameRoad fills it, so that
// check has to run before the figure is reported.
struct Road {
  engine::World world;
  XWayMeshExtrusion* extrusion = nullptr;
  XWayMeshExtrusSegment* segment = nullptr;
  std::vector<XWayCurveMetaPoint> samples;  // what the segment samples, for the plain loop
  size_t vertices = 0;
};

Road& TheRoad() {
  // Held by a pointer that is never deleted, so the world is not torn down during static
  // destruction at exit.
  static Road* road = [] {
    auto* r = new Road;
    auto* meta = engine::GameObject::Create("ways")->AddComponent<XWayCurveMeta>();
    auto path = std::make_shared<XWayCurveMetaPath>();
    path->wayTag = "road";
    // Eleven nodes 1,000 apart bound the ten curves. The sideways part of the direction
    // alternates, so the road weaves: node 3 sits at x = 3000 with direction (3300, 0, 40), node 4
    // at x = 4000 with (4300, 0, -40).
    for (int i = 0; i <= 10; ++i) {
      auto n = std::make_shared<XWayCurveMetaNode>();
      n->nodePosition = {1000.0f * i, 0, 0};
      n->nodeDirection = {1000.0f * i + 300, 0, i % 2 ? 40.0f : -40.0f};
      n->nodeSamplesCount = 64;
      path->wayNodes.push_back(n);
      path->wayCurves.push_back(std::make_shared<XWayCurveMetaBezier>());
    }
    meta->wayPaths = {path};
    meta->InitWayCurveStart();
    r->extrusion = engine::GameObject::Create("road")->AddComponent<XWayMeshExtrusion>();
    r->extrusion->wayMeta = engine::Ref<XWayCurveMeta>(meta);
    // Same tag as the path above; the two strings have to be changed together.
    r->extrusion->wayTag = "road";
    r->extrusion->extrusSpacing = 0.5f;
    r->extrusion->extrusRebuildExtrusion = false;
    r->extrusion->RebuildExtrusion();
    // at() throws if the rebuild produced no segment, rather than leaving a bad pointer for the
    // benchmarks.
    r->segment = r->extrusion->extrusSegments.at(0).Get();
    for (int32_t i = 0; i < path->Count(); ++i) {
      const XWayCurveMetaBezier* c = path->FindCurveByIndex(i);
      // The 0.5 repeats extrusSpacing above. If the two drift apart, the ring counts differ and
      // SameRoad fails on array size.
      c->GetSamplePointsByDistance(r->samples, c->GetAverageSpacing(0.5f), 0, c->curveLength,
                                   XWayCurveMetaBezier::CurveSamplePointWithEndPoint);
    }
    return r;
  }();
  return *road;
}

// The plain loop: each ring straight from the point's frame, the shape's x along its right scaled
// by the width, y along its up scaled by the height; v from the distance; the closed-ring quads.
struct Arrays {
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;
  std::vector<int32_t> triangles;
};
void PlainLoop(const std::vector<XWayCurveMetaPoint>& samples, const XWayMeshExtrusion& e, Arrays& out) {
  const auto& shape = e.extrusShape2D->shapeVerts;
  const int32_t V = static_cast<int32_t>(shape.size()), S = static_cast<int32_t>(samples.size());
  // clear() keeps the capacity, so a caller that passes the same Arrays again pays for growth only
  // in the first pass.
  out.positions.clear(), out.normals.clear(), out.uvs.clear(), out.triangles.clear();
  for (const XWayCurveMetaPoint& p : samples) {
    const Vector3 up = engine::Quaternion::AngleAxis(p.pointRoll, {0, 0, 1}) * p.pointUp;
    // The double cross product removes from up its part along the tangent, leaving a vector square
    // to the road. For tangent (0, 0, 1) and up (0, 1, 1) the inner product is (1, 0, 0) and the
    // result (0, 1, 0).
    const Vector3 v = Vector3::Cross(p.pointTangent, Vector3::Cross(up, p.pointTangent).normalized());
    const engine::Quaternion q = engine::Quaternion::LookRotation(p.pointTangent, v);
    const Vector3 right = q * Vector3(1, 0, 0), upward = q * Vector3(0, 1, 0);
    const float tv = e.extrusUvScaleOffset.y * p.pointDistance + p.bezierCurve->curveUvOffset.y;
    for (const auto& sv : shape) {
      out.positions.push_back(p.pointPosition + right * (sv.point.x * p.pointScale.x) +
                              upward * (sv.point.y * p.pointScale.y));
      // Normals turn with the ring but leave out pointScale, so a wider or higher ring keeps the
      // shape's normal lengths.
      out.normals.push_back(right * sv.normal.x + upward * sv.normal.y);
      out.uvs.push_back({sv.uvX, tv});
    }
  }
  for (int32_t i = 0; i + 1 < S; ++i)
    for (int32_t j = 0; j < V; ++j) {
      // c is the step to the next vertex of the ring and wraps at the last one. With V = 4, i = 1,
      // j = 3: n = 7 and c = -3, giving triangles (4, 7, 11) and (11, 8, 4), which close the ring.
      const int32_t n = i * V + j, c = j == V - 1 ? 1 - V : 1;
      out.triangles.insert(out.triangles.end(), {n + c, n, n + V, n + V, n + V + c, n + c});
    }
}

bool SameRoad() {
  Road& r = TheRoad();
  // A fresh rebuild, so the comparison covers the same call that RoadOurs times.
  if (!r.segment->RebuildExtrusSegment()) return false;
  Arrays plain;
  PlainLoop(r.samples, *r.extrusion, plain);
  const engine::Mesh& m = *r.segment->segmentMesh;
  r.vertices = m.DeviceVertices().size();
  // Sizes are compared first, so the loop below can index both position arrays by the same i.
  if (m.DeviceVertices().size() != plain.positions.size() ||
      m.DeviceSubMeshes().front() != std::vector<int>(plain.triangles.begin(), plain.triangles.end()))
    return false;
  for (size_t i = 0; i < plain.positions.size(); ++i) {
    // Positions get the loosest tolerance because floats near x = 10,000 are about 0.001 apart, so
    // 1e-2 allows some ten rounding steps. Texture coordinates must match exactly.
    if (Vector3::Distance(m.DeviceVertices()[i], plain.positions[i]) > 1e-2f ||
        Vector3::Distance(m.DeviceNormals()[i], plain.normals[i]) > 1e-4f || !(m.DeviceUv()[i] == plain.uvs[i]))
      return false;
  }
  return true;
}

void RoadOurs(benchmark::State& state) {
  Road& r = TheRoad();
  // Read after TheRoad() returns, so building the road is not charged to the iterations.
  const long long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(r.segment->RebuildExtrusSegment());
  state.counters["allocs/iter"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["vertices"] = static_cast<double>(r.vertices);
}

void RoadPlainLoop(benchmark::State& state) {
  Road& r = TheRoad();
  // Lives across iterations, so the arrays reach their size once and the allocations per iteration
  // shrink as the iteration count grows: 40 growths over 100 iterations show as 0.4.
  Arrays out;
  const long long before = gAllocations.load();
  for (auto _ : state) {
    PlainLoop(r.samples, *r.extrusion, out);
    benchmark::DoNotOptimize(out.positions.data());
  }
  state.counters["allocs/iter"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}

// Keeps each run's time per iteration for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregate rows such as mean or median are skipped. When a benchmark is repeated under one
    // name, the last repetition overwrites the earlier ones.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The names must equal those given to RegisterBenchmark. Prints nothing when either run is
  // absent, for example after a benchmark filter. Times are in each run's own unit, so both sides
  // of a pair need the same one; 6 ms against 3 ms prints 2.000.
  void Ratio(const char* what, const std::string& ours, const std::string& reference, const char* goal) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-52s %.3f  (our CPU time / reference CPU time; goal %s)\n", what, a->second / b->second,
                goal);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  engine::LogCapture quiet;
  // The checks run before any timing and also build the shared way and road, so a benchmark never
  // measures set-up, and differing results end the program with code 1.
  if (!SameAnswers()) {
    std::printf("lookups by distance disagree with std::lower_bound\n");
    return 1;
  }
  if (!SameRoad()) {
    std::printf("the road's arrays disagree with the plain loop's\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Lookup/Ours", LookupOurs);
  benchmark::RegisterBenchmark("Lookup/LowerBound", LookupLowerBound);
  benchmark::RegisterBenchmark("Road10km/Ours", RoadOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Road10km/PlainLoop", RoadPlainLoop)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv; whatever is left over is reported and
  // stops the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nsame answers as std::lower_bound for %d distances on %d key points\n", kQueries,
              TheWay().curve().Count());
  std::printf("same arrays as the plain loop for the 10 km road: %zu samples, %zu vertices\n", TheRoad().samples.size(),
              TheRoad().vertices);
  reporter.Ratio("lookup by distance vs std::lower_bound", "Lookup/Ours", "Lookup/LowerBound", "within 1.2");
  reporter.Ratio("10 km road rebuild vs plain loop", "Road10km/Ours", "Road10km/PlainLoop", "within 3");
  return 0;
}
