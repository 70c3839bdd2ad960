// Navigation in one run, through our layer against Detour called directly on the same tiles:
//   - path queries: 1,024 seeded pairs of points on a 60 × 60 floor with a field of walls; ours
//     is NavMesh::CalculatePath (instance lookup, nearest polygons, path, corners, back to world
//     space), the reference the same Detour calls on a Detour mesh made from the same tile data;
//     the corners are checked equal before timing.
//   - agent steps: 64 agents walking to seeded points (a new one on arrival) for 30 frames a
//     round; ours is the navigation step moving NavMeshAgent components and their objects, the
//     reference the same corridor walk on dtPathCorridor objects.
// The ratios are printed at the end.

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/tests/NavTestKit.h"

namespace {

using engine::Vector3;

constexpr int kPairs = 1024;
// Both step benchmarks start agent i at the first point of pair i, so this must not exceed kPairs.
constexpr int kAgents = 64;
constexpr int kFrames = 30;
// One round of 30 frames is one second of walking.
constexpr float kDt = 1.0f / 30;
constexpr int kMaxPath = 256;
constexpr int kMaxCorners = 16;
// Half extents of the box searched for the nearest polygon: 2 units each way along x and z, 4 up
// and down.
const float kExt[3] = {2, 4, 2};

// The scene shared by all four benchmarks. Our layer uses data, the reference uses mesh and query
// made from the same tiles, and both sides take their points from pairs and targets in the same
// order.
struct Field {
  std::vector<std::shared_ptr<engine::Mesh>> meshes;
  std::shared_ptr<engine::NavMeshData> data;
  std::vector<std::pair<Vector3, Vector3>> pairs;
  std::vector<Vector3> targets;  // agents' destinations in turn
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
};

Field& TheField() {
  // Built on the first call and kept until the process ends; later calls return the same field.
  static Field* field = [] {
    auto* f = new Field;
    f->meshes.push_back(navtest::QuadMesh(-30, -30, 30, 30));
    // Walls 8 long every 10 units, alternating along x and z.
    for (int i = -2; i <= 2; ++i)
      for (int j = -2; j <= 2; ++j) {
        // Wall centres run from -18 to 22, so with a half length of 4 the walls span -22 to 26 and
        // stay inside the floor's edges at -30 and 30.
        const float x = i * 10.0f + 2, z = j * 10.0f + 2;
        if ((i + j) & 1)
          f->meshes.push_back(navtest::BoxMesh({x - 4, 0, z - 0.5f}, {x + 4, 2, z + 0.5f}));
        else
          f->meshes.push_back(navtest::BoxMesh({x - 0.5f, 0, z - 4}, {x + 0.5f, 2, z + 4}));
      }
    std::vector<engine::NavMeshBuildSource> sources;
    // Each source holds a plain pointer to its mesh; f->meshes keeps the meshes alive.
    for (auto& m : f->meshes) {
      engine::NavMeshBuildSource s;
      s.sourceObject = m.get();
      sources.push_back(s);
    }
    f->data = engine::NavMeshBuilder::BuildNavMeshData(engine::NavMesh::GetSettingsByID(0), sources,
                                                       engine::Bounds({0, 0, 0}, {60, 6, 60}), {}, {});
    // The fixed seed gives the same points in every run, and the range of 29 keeps them at least 1
    // unit from the floor's edge.
    std::mt19937 random(39);
    std::uniform_real_distribution<float> on(-29, 29);
    // Draws points until one passes the test below. It reads f->query, so it may be called only
    // after the query has been initialised further down.
    auto point = [&] {
      for (;;) {
        const Vector3 p{on(random), 0, on(random)};
        // Points clear of the walls: their nearest mesh point lies straight below or above them.
        dtPolyRef ref = 0;
        const float c[3] = {p.x, p.y, p.z};
        float nearest[3];
        dtQueryFilter filter;
        f->query->findNearestPoly(c, kExt, &filter, &ref, nearest);
        // A point inside or too close to a wall has its nearest mesh point off to the side and is
        // drawn again; the height is not compared.
        if (ref && std::fabs(nearest[0] - p.x) < 1e-3f && std::fabs(nearest[2] - p.z) < 1e-3f) return p;
      }
    };
    // The reference mesh from the same tile bytes.
    const auto& tiles = *f->data->tiles();
    // The tile and polygon limits decide how Detour packs polygon references, so they are taken
    // over unchanged along with the origin and tile size.
    dtNavMeshParams params{};
    std::memcpy(params.orig, tiles.origin, sizeof params.orig);
    params.tileWidth = tiles.tileWidth;
    params.tileHeight = tiles.tileHeight;
    params.maxTiles = tiles.maxTiles;
    params.maxPolys = tiles.maxPolys;
    f->mesh = dtAllocNavMesh();
    f->mesh->init(&params);
    for (const auto& t : tiles.tiles) {
      // Detour works inside the tile's own bytes and writes links into them, so the reference mesh
      // gets a copy. DT_TILE_FREE_DATA hands that copy to the mesh, which frees it with dtFree, so
      // it has to come from dtAlloc.
      auto* copy = static_cast<unsigned char*>(dtAlloc(t.data.size(), DT_ALLOC_PERM));
      std::memcpy(copy, t.data.data(), t.data.size());
      f->mesh->addTile(copy, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr);
    }
    f->query = dtAllocNavMeshQuery();
    f->query->init(f->mesh, 2048);
    // Braces evaluate their elements from left to right, so the order of the random draws, and
    // with it each pair, is fixed.
    for (int i = 0; i < kPairs; ++i) f->pairs.push_back({point(), point()});
    for (int i = 0; i < 4096; ++i) f->targets.push_back(point());
    return f;
  }();
  return *field;
}

// Detour called directly: the same calls CalculatePath makes.
int ReferencePath(const Field& f, Vector3 a, Vector3 b, float* corners) {
  // The caller's corners array must hold kMaxPath * 3 floats. The result is the number of corners
  // written, start and end included, so an unobstructed straight path gives 2; 0 means no path.
  dtQueryFilter filter;
  filter.setIncludeFlags(0xffff);
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  const float ca[3] = {a.x, a.y, a.z}, cb[3] = {b.x, b.y, b.z};
  f.query->findNearestPoly(ca, kExt, &filter, &startRef, start);
  f.query->findNearestPoly(cb, kExt, &filter, &endRef, end);
  if (!startRef || !endRef) return 0;
  dtPolyRef polys[kMaxPath];
  int n = 0;
  f.query->findPath(startRef, endRef, start, end, &filter, polys, &n, kMaxPath);
  if (n == 0) return 0;
  float endPoint[3];
  dtVcopy(endPoint, end);
  // When the path stops short of the end polygon, the goal is moved to the closest point on the
  // last polygon reached, so the corners still end inside the polygons found.
  if (polys[n - 1] != endRef) f.query->closestPointOnPoly(polys[n - 1], end, endPoint, nullptr);
  int count = 0;
  f.query->findStraightPath(start, endPoint, polys, n, corners, nullptr, nullptr, &count, kMaxPath);
  return count;
}

// Guards the timings: both sides must give the same number of corners and equal positions for
// every pair, or main stops before measuring. A failed CalculatePath counts as a difference too.
bool SamePaths() {
  const Field& f = TheField();
  engine::NavMeshPath path;
  float corners[kMaxPath * 3];
  for (const auto& [a, b] : f.pairs) {
    const int n = ReferencePath(f, a, b, corners);
    // The mask -1 has every bit set, so no area is left out, like the reference's 0xffff include
    // flags.
    if (!engine::NavMesh::CalculatePath(a, b, -1, path) || static_cast<int>(path.corners.size()) != n) return false;
    for (int i = 0; i < n; ++i)
      if (!(path.corners[i] == Vector3(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]))) return false;
  }
  return true;
}

void PathOurs(benchmark::State& state) {
  const Field& f = TheField();
  engine::NavMeshPath path;
  for (auto _ : state)
    for (const auto& [a, b] : f.pairs) {
      benchmark::DoNotOptimize(engine::NavMesh::CalculatePath(a, b, -1, path));
      benchmark::DoNotOptimize(path.corners.data());
    }
  // An item is one path query, so the reported rate is paths per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPairs);
}

void PathDetour(benchmark::State& state) {
  const Field& f = TheField();
  float corners[kMaxPath * 3];
  for (auto _ : state)
    for (const auto& [a, b] : f.pairs) {
      benchmark::DoNotOptimize(ReferencePath(f, a, b, corners));
      benchmark::DoNotOptimize(corners[0]);
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPairs);
}

void StepOurs(benchmark::State& state) {
  const Field& f = TheField();
  std::vector<engine::NavMeshAgent*> agents;
  for (int i = 0; i < kAgents; ++i) {
    auto* go = engine::GameObject::Create("agent");
    go->transform()->set_position(f.pairs[static_cast<size_t>(i)].first);
    auto* a = go->AddComponent<engine::NavMeshAgent>();
    agents.push_back(a);
  }
  // Runs on across frames and rounds, so each arrival takes the next target; the modulo starts
  // over after 4,096.
  size_t next = 0;
  for (auto* a : agents) a->SetDestination(f.targets[next++ % f.targets.size()]);
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      engine::NavMesh::Step(kDt);
      for (auto* a : agents)
        if (a->remainingDistance() < 0.01f) a->SetDestination(f.targets[next++ % f.targets.size()]);
    }
  }
  // An item is one agent moved for one frame: 64 * 30 = 1,920 a round.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAgents * kFrames);
  // The library may call this function several times to settle the iteration count; agents left
  // behind would be stepped along with the next call's.
  for (auto* a : agents) engine::DestroyImmediate(a->gameObject());
}

// remaining is the path length left, or 1e30 while the end is not yet among the known corners.
// Below 0.01 the agent counts as arrived and gets a new target.
struct RefAgent {
  dtPathCorridor corridor;
  Vector3 requested;
  float remaining = 0;
};

// Plans from the corridor's current position, so the corridor must have been reset onto a polygon
// first. If no polygon or path is found it returns early with the old corridor and remaining kept,
// and an arrived agent then tries the next target a frame later.
void RefPlan(const Field& f, RefAgent& a, const dtQueryFilter& filter, Vector3 target) {
  a.requested = target;
  const float c[3] = {target.x, target.y, target.z};
  const float ext[3] = {1, 2, 1};
  dtPolyRef endRef = 0;
  float end[3];
  f.query->findNearestPoly(c, ext, &filter, &endRef, end);
  if (!endRef) return;
  dtPolyRef polys[kMaxPath];
  int n = 0;
  f.query->findPath(a.corridor.getFirstPoly(), endRef, a.corridor.getPos(), end, &filter, polys, &n, kMaxPath);
  if (n == 0) return;
  float t[3];
  dtVcopy(t, end);
  if (polys[n - 1] != endRef) f.query->closestPointOnPoly(polys[n - 1], end, t, nullptr);
  // Replaces the polygons and the target but leaves the agent's position as it is.
  a.corridor.setCorridor(t, polys, n);
  // Keeps the arrival test from firing before the next RefStep has measured the new path.
  a.remaining = 1e30f;
}

// The same corridor walk the agent makes: corners, the path length, a step of speed × delta.
void RefStep(const Field& f, RefAgent& a, const dtQueryFilter& filter, float speed, float dt, Vector3* placed) {
  // At speed 3.5 and 1/30 s this is about 0.117 units a frame.
  float budget = speed * dt;
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  // Each pass walks to the next corner at most, so a frame's movement can bend around several; the
  // limit of 8 bounds the loop.
  for (int pass = 0; pass < 8 && budget > 0; ++pass) {
    const int n = a.corridor.findCorners(corners, flags, refs, kMaxCorners, f.query, &filter);
    if (n == 0) {
      a.remaining = 0;
      break;
    }
    const float* pos = a.corridor.getPos();
    float length = 0;
    const float* prev = pos;
    for (int i = 0; i < n; ++i) {
      length += dtVdist(prev, &corners[i * 3]);
      prev = &corners[i * 3];
    }
    // Only the path's last point carries this flag. Without it the path goes on beyond the listed
    // corners and its length is unknown, so 1e30 stands in and the budget alone limits the step.
    const bool endVisible = (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    a.remaining = endVisible ? length : 1e30f;
    const float allowed = endVisible ? length : 1e30f;
    if (allowed <= 1e-5f) break;
    const float step = std::min(budget, allowed);
    const float d = dtVdist(pos, corners);
    // The corner is within reach: with d = 0.05 and a budget of 0.117, the agent moves onto it and
    // the 0.067 left is spent in the next pass.
    if (d <= step) {
      budget -= d;
      a.corridor.movePosition(corners, f.query, &filter);
    } else {
      float to[3];
      // The corner is farther than the step, so the agent goes only part of the way: with d = 2
      // and a step of 0.117, about 0.058 of the distance.
      dtVlerp(to, pos, corners, step / d);
      budget -= step;
      a.corridor.movePosition(to, f.query, &filter);
      if (endVisible) a.remaining = length - step;
    }
    // The step covered all that was left of the path, so there is nothing more to walk.
    if (step >= allowed) break;
  }
  const float* p = a.corridor.getPos();
  *placed = {p[0], p[1], p[2]};
}

void StepDetour(benchmark::State& state) {
  const Field& f = TheField();
  dtQueryFilter filter;
  filter.setIncludeFlags(0xffff);
  std::vector<std::unique_ptr<RefAgent>> agents;
  std::vector<Vector3> placed(kAgents);
  for (int i = 0; i < kAgents; ++i) {
    // Held by pointer because a dtPathCorridor owns its polygon buffer and cannot be copied.
    auto a = std::make_unique<RefAgent>();
    a->corridor.init(kMaxPath);
    const Vector3 p = f.pairs[static_cast<size_t>(i)].first;
    const float c[3] = {p.x, p.y, p.z};
    const float ext[3] = {1, 2, 1};
    dtPolyRef ref = 0;
    float nearest[3];
    f.query->findNearestPoly(c, ext, &filter, &ref, nearest);
    // Starts the corridor as a single polygon at the agent's position, which RefPlan needs as its
    // starting point.
    a->corridor.reset(ref, nearest);
    agents.push_back(std::move(a));
  }
  size_t next = 0;
  for (auto& a : agents) RefPlan(f, *a, filter, f.targets[next++ % f.targets.size()]);
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      // StepOurs sets no speed and walks at the component's default, so 3.5 has to equal that
      // default for both sides to cover the same ground.
      for (int i = 0; i < kAgents; ++i) RefStep(f, *agents[static_cast<size_t>(i)], filter, 3.5f, kDt, &placed[i]);
      // New targets are given out only after all agents have moved, in the same order as in
      // StepOurs.
      for (auto& a : agents)
        if (a->remaining < 0.01f) RefPlan(f, *a, filter, f.targets[next++ % f.targets.size()]);
      benchmark::DoNotOptimize(placed.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAgents * kFrames);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregates such as mean and median are skipped; when a benchmark is repeated under one name,
    // its last repetition stays.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Ratio(const char* what, const std::string& ours, const std::string& reference, const char* goal) const {
    auto a = times.find(ours), b = times.find(reference);
    // Prints nothing when either benchmark did not run, for example because a filter left it out.
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-44s %.3f  (our CPU time / reference CPU time; goal %s)\n", what, a->second / b->second,
                goal);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  engine::LogCapture quiet;
  engine::World world;
  Field& f = TheField();
  if (!f.data) {
    std::printf("the field's navigation mesh did not build\n");
    return 1;
  }
  // Must come before SamePaths: CalculatePath searches the meshes that have been added, while the
  // reference has its own.
  engine::NavMesh::AddNavMeshData(f.data);
  if (!SamePaths()) {
    std::printf("paths through our layer disagree with Detour's\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Path/Ours", PathOurs);
  benchmark::RegisterBenchmark("Path/Detour", PathDetour);
  benchmark::RegisterBenchmark("AgentStep/Ours", StepOurs);
  benchmark::RegisterBenchmark("AgentStep/Detour", StepDetour);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nsame corners as Detour for %d paths over %d polygons\n", kPairs, f.data->polygonCount());
  // 0.9 of Detour's speed is a time ratio of 1 / 0.9, about 1.11.
  reporter.Ratio("path query vs Detour", "Path/Ours", "Path/Detour", "at most 1.11, 0.9 of Detour's speed");
  reporter.Ratio("agent step vs dtPathCorridor", "AgentStep/Ours", "AgentStep/Detour",
                 "at most 1.11, 0.9 of Detour's speed");
  return 0;
}
