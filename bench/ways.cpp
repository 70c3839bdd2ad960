// Way curves in one run, against a reference:
//   - lookups by distance on one curve of 10,000 key points: the curve's own lookup (the first
//     key point at or past the distance, interpolated from the one before) against std::lower_bound
//     over the same key points followed by the same interpolation, for the same 4,096 seeded
//     distances; the answers are checked equal before timing.
// The ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ai/XWayCurvePath.h"
#include "engine/Log.h"

namespace {

constexpr int32_t kSteps = 9999;  // 10,000 key points
constexpr int kQueries = 4096;

struct Way {
  std::shared_ptr<XWayCurveMetaPath> path = std::make_shared<XWayCurveMetaPath>();
  std::vector<float> distances;
  const XWayCurveMetaBezier& curve() const { return *path->wayCurves[0]; }
};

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
    w.path->InitWayCurvePath();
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
  if (!(d >= 0) || kp.empty() || c.curveLength < d) return std::nullopt;
  auto it = std::lower_bound(kp.begin(), kp.end(), d,
                             [](const XWayCurveMetaPoint& p, float v) { return p.pointDistance < v; });
  if (it == kp.end()) return std::nullopt;
  index = static_cast<int32_t>(it - kp.begin());
  if (it == kp.begin()) return *it;
  const XWayCurveMetaPoint& a = *(it - 1);
  return XWayCurveMetaPoint::Lerp(a, *it, (d - a.pointDistance) / (it->pointDistance - a.pointDistance));
}

bool SameAnswers() {
  const Way& w = TheWay();
  for (float d : w.distances) {
    int32_t ours = -2, theirs = -3;
    auto a = w.curve().FindPointAndIndexByDistance(d, ours);
    auto b = ReferenceLookup(w.curve(), d, theirs);
    if (ours != theirs || !a || !b || !(a->pointPosition == b->pointPosition)) return false;
  }
  return true;
}

void LookupOurs(benchmark::State& state) {
  const Way& w = TheWay();
  for (auto _ : state)
    for (float d : w.distances) {
      int32_t index = -1;
      benchmark::DoNotOptimize(w.curve().FindPointAndIndexByDistance(d, index));
      benchmark::DoNotOptimize(index);
    }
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

// Keeps each run's time per iteration for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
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
  if (!SameAnswers()) {
    std::printf("lookups by distance disagree with std::lower_bound\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Lookup/Ours", LookupOurs);
  benchmark::RegisterBenchmark("Lookup/LowerBound", LookupLowerBound);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nsame answers as std::lower_bound for %d distances on %d key points\n", kQueries,
              TheWay().curve().Count());
  reporter.Ratio("lookup by distance vs std::lower_bound", "Lookup/Ours", "Lookup/LowerBound", "within 1.2");
  return 0;
}
