// Navigation-mesh builds in one run, over a terrain of 100,352 triangles (225 × 225 height
// samples over 60 × 60, gently rolling) and the builder's default box of 60 × 20 × 60:
//   - a synchronous build through our layer (sources copied from the terrain, tiles built, the
//     data swapped and its instance reloaded) against Recast's own pipeline and Detour's data
//     creation called directly on the same triangles and configuration;
//   - the main thread's share of an asynchronous build of the same box (the copy when it starts,
//     the swap at the navigation step; the worker's time is left out) against that synchronous
//     build.
// The ratios are printed at the end.

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTerrain.h"
#include "engine/nav/NavWorker.h"

namespace {

using engine::Vector3;

// Times navigation-mesh builds of one shared box and divides the results into ratios. TheTerrain
// prepares the height samples, sources, settings and collected triangles once; SyncOurs and
// AsyncMainThread hand the sources to the engine's builder, while ReferenceBuild starts from the
// collected triangles, so gathering them is not part of the reference's time. main registers the
// three benchmarks and passes a RatioReporter to the run, which stores each time under its
// benchmark's name. The ratios can therefore be computed only after the run has ended.
constexpr int kResolution = 225;
// Collect, both engine updates and ReferenceBuild all take this box, which keeps the work
// comparable. Its x and z extents must stay equal, because ReferenceBuild counts tiles along x and
// uses that count for z too.
const engine::Bounds kBox({0, 0, 0}, {60, 20, 60});

struct Terrain {
  std::shared_ptr<engine::TerrainData> data = std::make_shared<engine::TerrainData>();
  std::vector<engine::NavMeshBuildSource> sources;
  engine::NavMeshBuildSettings settings;
  engine::NavGeometry geometry;  // the same triangles, for the reference
};

Terrain& TheTerrain() {
  // The lambda runs on the first call only, and the object is never deleted, so references to it
  // stay valid in every benchmark until the process ends.
  static Terrain* t = [] {
    auto* t = new Terrain;
    std::vector<float> heights(static_cast<size_t>(kResolution) * kResolution);
    for (int z = 0; z < kResolution; ++z)
      for (int x = 0; x < kResolution; ++x)
        heights[static_cast<size_t>(z) * kResolution + x] = 0.5f + 0.25f * std::sin(x * 0.05f) * std::cos(z * 0.04f);
    t->data->SetHeights(kResolution, std::move(heights));
    t->data->set_size({60, 4, 60});
    engine::NavMeshBuildSource s;
    s.shape = engine::NavMeshBuildSourceShape::Terrain;
    // A raw pointer: the shared_ptr in the same Terrain keeps the height data alive for as long as
    // the sources refer to it.
    s.sourceObject = t->data.get();
    s.transform = engine::Matrix4x4::Translate({-30, -2, -30});
    t->sources.push_back(s);
    t->settings = engine::NavMesh::GetSettingsByID(0);
    t->geometry = engine::NavTileBuilder::Collect(t->settings, t->sources, kBox);
    return t;
  }();
  return *t;
}

// Recast's pipeline and Detour's data creation, called directly: every tile of the box with the
// same configuration, from the same triangles.
int ReferenceBuild(const engine::NavMeshBuildSettings& s, const engine::NavGeometry& g) {
  rcContext ctx(false);
  rcConfig cfg{};
  // Voxel sizes follow from the agent: a radius of 0.5 gives cells about 0.167 wide and 0.083
  // high. All the cell counts below depend on these two values.
  cfg.cs = s.agentRadius / 3.0f;
  cfg.ch = cfg.cs * 0.5f;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Height and radius round up and climb rounds down, so converting to whole voxels never grants
  // the agent more clearance or a higher step than its settings allow.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas are converted from world units to cell counts, hence the division by the area of
  // one cell.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = 256;
  // Each tile is voxelized with this many extra cells on every side, so that erosion and region
  // building at its edge see the neighbouring ground. A walkable radius of 3 cells gives a border
  // of 6.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  const Vector3 lo = kBox.min(), hi = kBox.max();
  const float tileWidth = cfg.tileSize * cfg.cs;
  // Rounds up twice, to whole cells and then to whole tiles. With a radius of 0.5, 60 units are
  // 360 cells, and 360 / 256 = 1.41 becomes 2 tiles per side, 4 in all.
  const int tiles = static_cast<int>(std::ceil(std::ceil(kBox.size().x / cfg.cs) / cfg.tileSize));
  const int nverts = static_cast<int>(g.verts.size() / 3);
  const int ntris = g.triangleCount();
  std::vector<unsigned char> areas(static_cast<size_t>(ntris));
  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  int polys = 0;
  for (int tz = 0; tz < tiles; ++tz)
    for (int tx = 0; tx < tiles; ++tx) {
      const float border = cfg.borderSize * cfg.cs;
      // The far edge is clamped to the box before the border is added, so the last tile may be
      // narrower but still gets its full border. With a radius of 0.5 a full tile is 42.67 units
      // wide, and the second covers the remaining 17.33 plus 1 unit of border on each side.
      cfg.bmin[0] = lo.x + tx * tileWidth - border;
      cfg.bmin[1] = lo.y;
      cfg.bmin[2] = lo.z + tz * tileWidth - border;
      cfg.bmax[0] = std::min(lo.x + (tx + 1) * tileWidth, hi.x) + border;
      cfg.bmax[1] = hi.y;
      cfg.bmax[2] = std::min(lo.z + (tz + 1) * tileWidth, hi.z) + border;
      cfg.width = static_cast<int>(std::ceil((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs));
      cfg.height = static_cast<int>(std::ceil((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs));
      tileTris.clear();
      tileAreas.clear();
      // Every tile scans all the triangles and keeps those whose x-z bounds touch its bordered
      // area. A triangle across a tile edge, or within the border strip, is therefore kept for
      // more than one tile.
      for (int t = 0; t < ntris; ++t) {
        const int* tri = &g.tris[static_cast<size_t>(t) * 3];
        float mnx = 1e30f, mxx = -1e30f, mnz = 1e30f, mxz = -1e30f;
        for (int k = 0; k < 3; ++k) {
          const float* v = &g.verts[static_cast<size_t>(tri[k]) * 3];
          mnx = std::min(mnx, v[0]);
          mxx = std::max(mxx, v[0]);
          mnz = std::min(mnz, v[2]);
          mxz = std::max(mxz, v[2]);
        }
        if (mxx < cfg.bmin[0] || mnx > cfg.bmax[0] || mxz < cfg.bmin[2] || mnz > cfg.bmax[2]) continue;
        tileTris.insert(tileTris.end(), tri, tri + 3);
      }
      // Zero is Recast's null area. The marking call only writes the triangles that are flat
      // enough, so the steep ones keep this value and count as unwalkable.
      tileAreas.assign(tileTris.size() / 3, 0);
      rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, tileTris.data(),
                              static_cast<int>(tileAreas.size()), tileAreas.data());
      rcHeightfield* solid = rcAllocHeightfield();
      rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
      rcRasterizeTriangles(&ctx, g.verts.data(), nverts, tileTris.data(), tileAreas.data(),
                           static_cast<int>(tileAreas.size()), *solid, cfg.walkableClimb);
      // The filters change the walkability of spans in the solid heightfield, so they must run
      // before the compact one is built from its walkable spans.
      rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
      rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
      rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
      rcCompactHeightfield* chf = rcAllocCompactHeightfield();
      rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
      rcFreeHeightField(solid);
      // Erosion has to precede the distance field and the regions, which are computed from the
      // area that is still walkable.
      rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
      rcBuildDistanceField(&ctx, *chf);
      rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
      rcContourSet* cset = rcAllocContourSet();
      rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
      rcPolyMesh* pmesh = rcAllocPolyMesh();
      rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
      rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
      rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
      // The compact heightfield is kept until here because the detail mesh samples its heights;
      // the contours were last needed by the polygon mesh.
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      // Detour's default query filter rejects polygons without flags, so each one gets a nonzero
      // value.
      std::vector<unsigned short> flags(static_cast<size_t>(pmesh->npolys), 1);
      // Value initialization leaves the off-mesh connection fields null and zero, so the tile is
      // created without any.
      dtNavMeshCreateParams p{};
      p.verts = pmesh->verts;
      p.vertCount = pmesh->nverts;
      p.polys = pmesh->polys;
      p.polyAreas = pmesh->areas;
      p.polyFlags = flags.data();
      p.polyCount = pmesh->npolys;
      p.nvp = pmesh->nvp;
      p.detailMeshes = dmesh->meshes;
      p.detailVerts = dmesh->verts;
      p.detailVertsCount = dmesh->nverts;
      p.detailTris = dmesh->tris;
      p.detailTriCount = dmesh->ntris;
      p.tileX = tx;
      // Detour calls the second tile coordinate y, though it runs along the world's z axis.
      p.tileY = tz;
      // These bounds come from the polygon mesh rather than from cfg, since Recast has already
      // taken the border off them.
      std::memcpy(p.bmin, pmesh->bmin, sizeof p.bmin);
      std::memcpy(p.bmax, pmesh->bmax, sizeof p.bmax);
      // Detour expects these three in world units, not in the voxel counts held by cfg.
      p.walkableHeight = s.agentHeight;
      p.walkableRadius = s.agentRadius;
      p.walkableClimb = s.agentClimb;
      p.cs = cfg.cs;
      p.ch = cfg.ch;
      p.buildBvTree = true;
      unsigned char* data = nullptr;
      int size = 0;
      // A tile without polygons has no data to create. Otherwise the data is built for its cost
      // alone and released at once with Detour's own allocator; it is not added to a dtNavMesh.
      if (pmesh->npolys > 0 && dtCreateNavMeshData(&p, &data, &size)) dtFree(data);
      polys += pmesh->npolys;
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  return polys;
}

// Data and instance are set up before the timed loop and reused, so iterations after the first
// update data that has already been built. The instance is registered first so that its reload
// falls inside the measurement, and removed at the end so that it does not stay in the world for
// the next benchmark.
void SyncOurs(benchmark::State& state) {
  Terrain& t = TheTerrain();
  auto data = std::make_shared<engine::NavMeshData>();
  auto instance = engine::NavMesh::AddNavMeshData(data);
  for (auto _ : state) {
    engine::NavMeshBuilder::UpdateNavMeshData(*data, t.settings, t.sources, kBox);
    benchmark::DoNotOptimize(instance.valid());  // the instance reloads the new tiles
  }
  state.counters["polygons"] = data->polygonCount();
  state.counters["triangles"] = static_cast<double>(t.geometry.triangleCount());
  instance.Remove();
}

void SyncRecast(benchmark::State& state) {
  Terrain& t = TheTerrain();
  int polys = 0;
  for (auto _ : state) benchmark::DoNotOptimize(polys = ReferenceBuild(t.settings, t.geometry));
  state.counters["polygons"] = polys;
}

// Only the main thread's share is timed: starting (the copy) and the swap at the step.
void AsyncMainThread(benchmark::State& state) {
  Terrain& t = TheTerrain();
  auto data = std::make_shared<engine::NavMeshData>();
  auto instance = engine::NavMesh::AddNavMeshData(data);
  for (auto _ : state) {
    auto op = engine::NavMeshBuilder::UpdateNavMeshDataAsync(data, t.settings, t.sources, kBox);
    state.PauseTiming();
    // The worker must be finished before the step, so that the swap it prepares is timed in this
    // same iteration.
    engine::NavWorker::WaitIdle();
    state.ResumeTiming();
    engine::NavMesh::Step(0);  // swaps the tiles in; the instance reloads them
    benchmark::DoNotOptimize(op->isDone());
  }
  state.counters["polygons"] = data->polygonCount();
  instance.Remove();
}

// Stores the real time of each plain iteration run and skips aggregates such as means; with
// repetitions, the last one reported stays. UseRealTime appends "/real_time", 10 characters, to
// the names, and cutting it off lets Ratio look them up as they were registered.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        std::string name = run.benchmark_name();
        if (name.ends_with("/real_time")) name.resize(name.size() - 10);
        times[name] = run.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // Divides our time by the reference's, so lower is better: 105 ms against 100 ms prints 1.050.
  // Nothing is printed if either benchmark did not run, for example because a filter left it out.
  void Ratio(const char* what, const std::string& ours, const std::string& reference, const char* goal) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-48s %.3f  (%s; goal %s)\n", what, a->second / b->second, "time / reference time", goal);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  engine::LogCapture quiet;
  engine::World world;
  Terrain& t = TheTerrain();
  // 225 samples per side make 224 × 224 cells of two triangles, 100,352 in all. The check stops
  // the run if collecting yields clearly fewer, as the timings would then describe a smaller job.
  if (t.geometry.triangleCount() < 100000) {
    std::printf("the terrain has %d triangles, fewer than 100,000\n", t.geometry.triangleCount());
    return 1;
  }
  benchmark::RegisterBenchmark("Build/Sync/Ours", SyncOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Build/Sync/Recast", SyncRecast)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Build/Async/MainThread", AsyncMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();
  // Initialize removes the flags it knows from argv, so whatever is left over is a mistyped
  // argument and ends the program.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d terrain triangles in a %g x %g x %g box\n", t.geometry.triangleCount(), kBox.size().x,
              kBox.size().y, kBox.size().z);
  reporter.Ratio("synchronous build vs Recast and Detour directly", "Build/Sync/Ours", "Build/Sync/Recast",
                 "within 1.1");
  reporter.Ratio("asynchronous build's main thread vs synchronous", "Build/Async/MainThread", "Build/Sync/Ours",
                 "at most 0.1");
  return 0;
}
