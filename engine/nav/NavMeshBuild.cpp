/*
 * Turns scene triangles and off-mesh links into Detour tiles with Recast. Collect copies the
 * geometry into the data's own space, and BuildTiles then works from that copy alone, cutting the
 * build box into a grid of square tiles and running the Recast stages for one tile at a time.
 * CheckSettings bounds the sizes that GridOf divides by and converts to integers, so it has to
 * pass before a grid is computed. TilesTouching uses the same grid to name the tiles that a
 * changed region affects, which BuildTiles can rebuild alone through its extras.
 */
#include "engine/nav/NavMeshBuild.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/Mesh.h"
#include "engine/nav/NavTerrain.h"
#include "engine/nav/OffMeshLink.h"

namespace engine {
namespace {

// 4096 × 4096 is 16,777,216 columns over the whole box. Atomic because a build on the navigation
// worker reads it while another thread may set it.
std::atomic<std::int64_t> gMaxVoxelColumns{std::int64_t{4096} * 4096};

// Recast's area 0 is "not walkable"; ours start at 0, so a Recast area is ours + 1.
constexpr int kMaxArea = 62;

// Three voxels to the agent's radius unless overridden: radius 0.75 gives 0.25. A radius of 0
// without an override gives 0, which CheckSettings refuses.
float VoxelSize(const NavMeshBuildSettings& s) {
  return s.overrideVoxelSize ? s.voxelSize : s.agentRadius / 3.0f;
}

struct Grid {
  float cs = 0, ch = 0;
  int columnsX = 0, columnsZ = 0;
  int tileSize = 0;
  int tilesX = 0, tilesZ = 0;
};

// Needs settings that passed CheckSettings, since it divides by the voxel size and tile size. Part
// tiles round up: a 100 wide box with voxels of 0.25 has 400 columns, and (400 + 255) / 256 gives
// 2 tiles.
Grid GridOf(const NavMeshBuildSettings& s, const Bounds& box) {
  Grid g;
  g.cs = VoxelSize(s);
  g.ch = g.cs * 0.5f;
  const Vector3 size = box.size();
  g.columnsX = static_cast<int>(std::ceil(size.x / g.cs));
  g.columnsZ = static_cast<int>(std::ceil(size.z / g.cs));
  g.tileSize = s.overrideTileSize ? s.tileSize : 256;
  g.tilesX = std::max(1, (g.columnsX + g.tileSize - 1) / g.tileSize);
  g.tilesZ = std::max(1, (g.columnsZ + g.tileSize - 1) / g.tileSize);
  return g;
}

// The bits needed to number v things: 1 gives 0, 5 gives 3 and 8 gives 3.
int CeilLog2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

// Frees Recast's objects on every path out of a tile build.
struct TileWork {
  // An allocation can fail and leave null here, so BuildTiles tests all five before using them.
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  ~TileWork() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Moves a source's vertices by m and keeps the triangles whose bounds meet the box, whole and
// unclipped. It adds one area entry per kept triangle, so areas stays in step with tris.
void AppendTriangles(NavGeometry& g, const std::vector<Vector3>& local, const std::vector<int>& tris,
                     const Matrix4x4& m, int area, float walkableCos, const Bounds& box) {
  const int base = static_cast<int>(g.verts.size() / 3);
  const Vector3 lo = box.min(), hi = box.max();
  // Maps a source vertex to its place in g.verts, or -1 while unused, so shared vertices are
  // stored once and unused ones not at all. With base 10, a first triangle 7, 2, 9 becomes 10, 11,
  // 12, and a later use of 2 gives 11 again.
  std::vector<int> remap(local.size(), -1);
  std::vector<Vector3> world(local.size());
  for (size_t i = 0; i < local.size(); ++i) world[i] = m.MultiplyPoint3x4(local[i]);
  int next = base;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const int i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
    // A triangle with an index outside the vertex list is skipped, and the loop condition ignores
    // an incomplete last triple.
    if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(std::max({i0, i1, i2})) >= world.size()) continue;
    const Vector3 a = world[i0], b = world[i1], c = world[i2];
    const Vector3 tmin = Vector3::Min(a, Vector3::Min(b, c)), tmax = Vector3::Max(a, Vector3::Max(b, c));
    if (tmax.x < lo.x || tmin.x > hi.x || tmax.z < lo.z || tmin.z > hi.z || tmax.y < lo.y || tmin.y > hi.y)
      continue;
    for (int idx : {i0, i1, i2}) {
      if (remap[idx] < 0) {
        remap[idx] = next++;
        g.verts.insert(g.verts.end(), {world[idx].x, world[idx].y, world[idx].z});
      }
      g.tris.push_back(remap[idx]);
    }
    // Walkable faces wind clockwise seen from above, as the engine's front faces do.
    Vector3 n = Vector3::Cross(b - a, c - a);
    const float len = n.magnitude();
    // n.y / len is the cosine of the slope. With a limit of 45 degrees (0.707) a 30 degree face
    // (0.866) keeps its area, and a 60 degree face (0.5) gets -1. Faces marked -1 stay in the
    // geometry because they still block the agent. The length test keeps triangles without area
    // from dividing by zero.
    g.areas.push_back(len > 0 && n.y / len > walkableCos ? std::clamp(area, 0, kMaxArea - 1) : -1);
  }
}

}  // namespace

std::int64_t NavTileBuilder::maxVoxelColumns() { return gMaxVoxelColumns.load(); }
void NavTileBuilder::set_maxVoxelColumns(std::int64_t columns) { gMaxVoxelColumns = columns; }

// The reason is optional and is written only on refusal. Comparisons of the form !(x > 0) are used
// because they refuse NaN too, which x <= 0 would let through.
bool NavTileBuilder::CheckSettings(const NavMeshBuildSettings& s, const Bounds& box, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  const float cs = VoxelSize(s);
  if (!(cs > 0) || !std::isfinite(cs)) return refuse("voxel size must be above 0");
  if (s.overrideTileSize && s.tileSize <= 0) return refuse("tile size must be above 0");
  if (!(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.agentClimb >= 0) || !std::isfinite(s.agentSlope))
    return refuse("agent radius, height, climb and slope must be finite, the height above 0");
  const Vector3 size = box.size();
  if (!(size.x > 0) || !(size.z > 0) || !(size.y >= 0) || !std::isfinite(size.x + size.y + size.z) ||
      !std::isfinite(box.center.x + box.center.y + box.center.z))
    return refuse("build box must have a finite, positive size");
  // Counted in double, so a huge box is refused here before GridOf converts its column counts to
  // int.
  const double columns = std::ceil(static_cast<double>(size.x) / cs) * std::ceil(static_cast<double>(size.z) / cs);
  if (columns > static_cast<double>(maxVoxelColumns())) return refuse("build box has too many voxels");
  // Height steps are half a voxel, so voxels of 0.25 allow a box up to 8191.875 tall.
  if (std::ceil(static_cast<double>(size.y) / (cs * 0.5)) > 0xffff) return refuse("build box is too tall");
  return true;
}

// The result holds copies and no pointers to scene objects, so tiles can be built from it later on
// another thread. Destroyed sources and objects of an unsuitable type are passed over without an
// error.
NavGeometry NavTileBuilder::Collect(const NavMeshBuildSettings& settings, const std::vector<NavMeshBuildSource>& sources,
                                    const Bounds& box, const Matrix4x4& worldToData) {
  NavGeometry g;
  const float walkableCos = std::cos(std::clamp(settings.agentSlope, 0.0f, 90.0f) * Mathf::Deg2Rad);
  for (const NavMeshBuildSource& src : sources) {
    if (!src.sourceObject || src.sourceObject->IsDestroyed()) continue;
    if (src.shape == NavMeshBuildSourceShape::Mesh) {
      const auto* mesh = dynamic_cast<const Mesh*>(src.sourceObject);
      if (!mesh) continue;
      AppendTriangles(g, mesh->vertices(), mesh->triangles(), worldToData * src.transform, src.area, walkableCos, box);
    } else if (const auto* terrain = dynamic_cast<const TerrainData*>(src.sourceObject)) {
      std::vector<Vector3> verts;
      std::vector<int> tris;
      // Takes the source's own space to world space and then to the data's space; the order of the
      // product matters.
      const Matrix4x4 m = worldToData * src.transform;
      terrain->Triangulate(box, m, verts, tris);
      AppendTriangles(g, verts, tris, m, src.area, walkableCos, box);
    }
  }
  const Vector3 lo = box.min(), hi = box.max();
  // Links come from the list of running components, not from the sources. Only the start has to
  // lie inside the box, and only in x and z, since a link is stored with the tile it starts in.
  for (const OffMeshLink* link : OffMeshLink::Running()) {
    const Transform *a = link->startTransform.Get(), *b = link->endTransform.Get();
    if (!a || !b) continue;
    NavMeshLinkData l;
    l.startPosition = worldToData.MultiplyPoint3x4(a->position());
    l.endPosition = worldToData.MultiplyPoint3x4(b->position());
    if (l.startPosition.x < lo.x || l.startPosition.x > hi.x || l.startPosition.z < lo.z || l.startPosition.z > hi.z)
      continue;
    l.width = link->width;
    l.bidirectional = link->biDirectional;
    l.area = link->area;
    g.links.push_back(l);
  }
  return g;
}

// Expects lo and hi in the same space as the box. Refused settings give an empty list.
std::vector<std::pair<int, int>> NavTileBuilder::TilesTouching(const NavMeshBuildSettings& s, const Bounds& box,
                                                               Vector3 lo, Vector3 hi) {
  std::vector<std::pair<int, int>> out;
  if (!CheckSettings(s, box, nullptr)) return out;
  const Grid grid = GridOf(s, box);
  const float width = grid.tileSize * grid.cs;
  // A change reaches past its own bounds by the tile border of BuildTiles, one more voxel and the
  // radius by which cuts grow. Radius 0.5 with voxels of 0.25 gives (2 + 3 + 1) × 0.25 + 0.5 = 2.
  const float border = (std::ceil(s.agentRadius / grid.cs) + 3 + 1) * grid.cs + s.agentRadius;
  const Vector3 o = box.min();
  // With tiles 64 wide, a border of 2 and the origin at 0, the span 60 to 63 widens to 58 to 65
  // and gives tiles 0 and 1. A span wholly outside the grid leaves the first index above the last,
  // so the loops below add nothing.
  auto range = [&](float a, float b, float origin, int count) {
    int i0 = static_cast<int>(std::floor((a - border - origin) / width));
    int i1 = static_cast<int>(std::floor((b + border - origin) / width));
    return std::pair{std::max(i0, 0), std::min(i1, count - 1)};
  };
  const auto [x0, x1] = range(lo.x, hi.x, o.x, grid.tilesX);
  const auto [z0, z1] = range(lo.z, hi.z, o.z, grid.tilesZ);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) out.push_back({x, z});
  return out;
}

// Any failing stage abandons the whole build and returns nothing, with the reason in error if
// given. An empty onlyTiles means all tiles. A partial rebuild needs the settings and box of the
// full build, because tile positions and the split of reference bits follow from them.
std::optional<NavTileSet> NavTileBuilder::BuildTiles(const NavMeshBuildSettings& s, const NavGeometry& geometry,
                                                     const Bounds& box, std::string* error,
                                                     const NavBuildExtras* extras) {
  auto fail = [&](std::string why) -> std::optional<NavTileSet> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string reason;
  if (!CheckSettings(s, box, &reason)) return fail(reason);
  const Grid grid = GridOf(s, box);
  // Tiles and polygons share 22 bits, so more tiles leave fewer polygons in each. A 3 by 2 grid
  // has 6 tiles, which takes 3 bits and leaves 19, or 524,288 polygons per tile; the limit of 14
  // bits leaves 256.
  const int tileBits = CeilLog2(static_cast<unsigned>(grid.tilesX) * static_cast<unsigned>(grid.tilesZ));
  if (tileBits > 14) return fail("build box needs more tiles than navigation data can hold");
  const int polyBits = 22 - tileBits;  // leaves Detour's 32-bit references 10 bits of salt

  rcConfig cfg{};
  cfg.cs = grid.cs;
  cfg.ch = grid.ch;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Recast counts in voxels. Height and radius round up and climb rounds down, so rounding never
  // lets the agent through where it would not fit. With ch 0.125, height 2 gives 16 and climb 0.4
  // gives 3.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes are areas, so they are divided by the voxel's area: 20 square units at voxels of
  // 0.25 are 320 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = grid.tileSize;
  // Each tile is built with a margin of its neighbours' ground, so erosion and regions at its edge
  // see what lies beyond and adjoining tiles meet. Radius 0.5 at voxels of 0.25 gives 2 + 3 = 5
  // cells.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = std::min(grid.tileSize, grid.columnsX) + cfg.borderSize * 2;
  cfg.height = std::min(grid.tileSize, grid.columnsZ) + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;

  NavTileSet out;
  const Vector3 lo = box.min(), hi = box.max();
  out.origin[0] = lo.x;
  out.origin[1] = lo.y;
  out.origin[2] = lo.z;
  out.tileWidth = out.tileHeight = grid.tileSize * cfg.cs;
  out.maxTiles = 1 << tileBits;
  out.maxPolys = 1 << polyBits;

  // Static, so the reference below has a list to refer to when there are no extras.
  static const std::vector<NavCut> kNoCuts;
  const std::vector<NavCut>& cuts = extras ? extras->cuts : kNoCuts;
  // Recast's own log and timers are off; failures are told through error instead.
  rcContext ctx(false);
  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  const int triCount = geometry.triangleCount();
  const int vertCount = static_cast<int>(geometry.verts.size() / 3);
  for (int tz = 0; tz < grid.tilesZ; ++tz) {
    for (int tx = 0; tx < grid.tilesX; ++tx) {
      if (extras && !extras->onlyTiles.empty() &&
          std::find(extras->onlyTiles.begin(), extras->onlyTiles.end(), std::pair{tx, tz}) == extras->onlyTiles.end())
        continue;
      const float border = cfg.borderSize * cfg.cs;
      cfg.bmin[0] = lo.x + tx * out.tileWidth - border;
      cfg.bmin[1] = lo.y;
      cfg.bmin[2] = lo.z + tz * out.tileHeight - border;
      cfg.bmax[0] = lo.x + (tx + 1) * out.tileWidth + border;
      cfg.bmax[1] = hi.y;
      cfg.bmax[2] = lo.z + (tz + 1) * out.tileHeight + border;
      // The box's own edge closes the last tiles.
      cfg.bmax[0] = std::min(cfg.bmax[0], hi.x + border);
      cfg.bmax[2] = std::min(cfg.bmax[2], hi.z + border);
      // The last tile can be narrower than the others. In a 100 wide box with voxels of 0.25,
      // tiles 64 wide and a border of 1.25, tile 1 runs from 62.75 to 101.25, which is 154
      // columns.
      cfg.width = static_cast<int>(std::ceil((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs));
      cfg.height = static_cast<int>(std::ceil((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs));

      tileTris.clear();
      tileAreas.clear();
      for (int t = 0; t < triCount; ++t) {
        const int* tri = &geometry.tris[static_cast<size_t>(t) * 3];
        float mnx = 1e30f, mxx = -1e30f, mnz = 1e30f, mxz = -1e30f;
        for (int k = 0; k < 3; ++k) {
          const float* v = &geometry.verts[static_cast<size_t>(tri[k]) * 3];
          mnx = std::min(mnx, v[0]);
          mxx = std::max(mxx, v[0]);
          mnz = std::min(mnz, v[2]);
          mxz = std::max(mxz, v[2]);
        }
        // Tested against the tile with its border, so a triangle near an edge goes into several
        // tiles. Height is not tested here.
        if (mxx < cfg.bmin[0] || mnx > cfg.bmax[0] || mxz < cfg.bmin[2] || mnz > cfg.bmax[2]) continue;
        tileTris.insert(tileTris.end(), tri, tri + 3);
        const int area = geometry.areas[static_cast<size_t>(t)];
        // Unwalkable triangles are still rasterized, with Recast's null area, so walls and steep
        // slopes block. Area 0 becomes 1, and so on up.
        tileAreas.push_back(area < 0 ? RC_NULL_AREA : static_cast<unsigned char>(area + 1));
      }
      if (tileTris.empty() && geometry.links.empty()) continue;

      TileWork w;
      if (!w.solid || !w.chf || !w.cset || !w.pmesh || !w.dmesh) return fail("out of memory");
      if (!rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("could not create the height field");
      if (!rcRasterizeTriangles(&ctx, geometry.verts.data(), vertCount, tileTris.data(), tileAreas.data(),
                                static_cast<int>(tileAreas.size()), *w.solid, cfg.walkableClimb))
        return fail("could not rasterize the triangles");
      // This filter comes before the other two because it makes low obstacles such as kerbs
      // walkable again, and the ledge and headroom filters must have the last word on those spans.
      rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *w.solid);
      rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid);
      rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *w.solid);
      if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.chf))
        return fail("could not build the compact height field");
      if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.chf)) return fail("could not erode the walkable area");
      // A carving obstacle's footprint, grown by the agent's radius, stops being walkable.
      for (const NavCut& cut : cuts) {
        float poly[12];
        // Erosion has already run and will not widen the cut, so the radius is added here. A half
        // extent of 1 with radius 0.5 cuts 1.5 to each side of the centre, before rotation.
        const float grow = s.agentRadius;
        const Vector3 corners[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        for (int k = 0; k < 4; ++k) {
          const Vector3 local{corners[k].x * (cut.halfExtents.x + grow), 0, corners[k].z * (cut.halfExtents.z + grow)};
          const Vector3 p = cut.center + cut.rotation * local;
          poly[k * 3] = p.x;
          poly[k * 3 + 1] = p.y;
          poly[k * 3 + 2] = p.z;
        }
        rcMarkConvexPolyArea(&ctx, poly, 4, cut.center.y - cut.halfExtents.y - s.agentClimb,
                             cut.center.y + cut.halfExtents.y + s.agentHeight, RC_NULL_AREA, *w.chf);
      }
      // The regions are grown from this distance field, so it has to come after the last change to
      // the walkable areas.
      if (!rcBuildDistanceField(&ctx, *w.chf)) return fail("could not build the distance field");
      if (!rcBuildRegions(&ctx, *w.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("could not build the regions");
      if (!rcBuildContours(&ctx, *w.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.cset))
        return fail("could not build the contours");
      if (!rcBuildPolyMesh(&ctx, *w.cset, cfg.maxVertsPerPoly, *w.pmesh)) return fail("could not build the polygons");
      if (!rcBuildPolyMeshDetail(&ctx, *w.pmesh, *w.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *w.dmesh))
        return fail("could not build the detail mesh");

      // Off-mesh links that start in this tile.
      std::vector<float> linkVerts, linkRad;
      std::vector<unsigned short> linkFlags;
      std::vector<unsigned char> linkAreas, linkDir;
      std::vector<unsigned int> linkIds;
      for (size_t i = 0; i < geometry.links.size(); ++i) {
        const NavMeshLinkData& l = geometry.links[i];
        const float x0 = lo.x + tx * out.tileWidth, z0 = lo.z + tz * out.tileHeight;
        // The start of the range counts and its end does not, so a link starting exactly on the
        // line between two tiles goes into one of them and not both.
        if (l.startPosition.x < x0 || l.startPosition.x >= x0 + out.tileWidth || l.startPosition.z < z0 ||
            l.startPosition.z >= z0 + out.tileHeight)
          continue;
        linkVerts.insert(linkVerts.end(), {l.startPosition.x, l.startPosition.y, l.startPosition.z, l.endPosition.x,
                                           l.endPosition.y, l.endPosition.z});
        // A link narrower than the agent still gets the agent's radius as its reach: width 0 with
        // radius 0.5 gives 0.5.
        linkRad.push_back(std::max(l.width * 0.5f, s.agentRadius));
        const int area = std::clamp(l.area, 0, kMaxArea - 1);
        // Flags have 16 bits, so area 3 gives bit 3 and areas from 15 up share bit 15.
        linkFlags.push_back(static_cast<unsigned short>(1u << std::min(area, 15)));
        linkAreas.push_back(static_cast<unsigned char>(area));
        linkDir.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        // Keeps the link's index in geometry.links as its id in the tile.
        linkIds.push_back(static_cast<unsigned int>(i));
      }
      // A tile without walkable ground is left out of the result, together with the links that
      // start in it, so a successful build can hold fewer tiles than the grid.
      if (w.pmesh->npolys == 0) continue;
      // Polygons refer to their vertices by 16-bit indexes, with 0xffff reserved for no vertex.
      if (w.pmesh->nverts >= 0xffff) return fail("a tile has too many vertices");
      if (w.pmesh->npolys > out.maxPolys) return fail("a tile has more polygons than navigation data can hold");
      // Detour keeps our area in each polygon and one flag bit per area for the area mask.
      std::vector<unsigned short> flags(static_cast<size_t>(w.pmesh->npolys));
      for (int i = 0; i < w.pmesh->npolys; ++i) {
        // A polygon without an area keeps flag 0, which matches no area mask. The others go back
        // from Recast's numbering to ours: 1 becomes area 0 with flag 1.
        if (w.pmesh->areas[i] == RC_NULL_AREA) continue;
        w.pmesh->areas[i] = static_cast<unsigned char>(w.pmesh->areas[i] - 1);
        flags[static_cast<size_t>(i)] = static_cast<unsigned short>(1u << std::min<int>(w.pmesh->areas[i], 15));
      }
      dtNavMeshCreateParams p{};
      // The parameters only borrow these arrays; dtCreateNavMeshData copies what it needs, so they
      // have to live until that call and no longer.
      p.verts = w.pmesh->verts;
      p.vertCount = w.pmesh->nverts;
      p.polys = w.pmesh->polys;
      p.polyAreas = w.pmesh->areas;
      p.polyFlags = flags.data();
      p.polyCount = w.pmesh->npolys;
      p.nvp = w.pmesh->nvp;
      p.detailMeshes = w.dmesh->meshes;
      p.detailVerts = w.dmesh->verts;
      p.detailVertsCount = w.dmesh->nverts;
      p.detailTris = w.dmesh->tris;
      p.detailTriCount = w.dmesh->ntris;
      p.offMeshConVerts = linkVerts.data();
      p.offMeshConRad = linkRad.data();
      p.offMeshConFlags = linkFlags.data();
      p.offMeshConAreas = linkAreas.data();
      p.offMeshConDir = linkDir.data();
      p.offMeshConUserID = linkIds.data();
      p.offMeshConCount = static_cast<int>(linkIds.size());
      p.tileX = tx;
      p.tileY = tz;
      p.tileLayer = 0;
      // The bounds come from the polygon mesh, where Recast has already taken the border off, and
      // not from cfg, which still includes it.
      std::memcpy(p.bmin, w.pmesh->bmin, sizeof p.bmin);
      std::memcpy(p.bmax, w.pmesh->bmax, sizeof p.bmax);
      // These three are in world units, unlike the voxel counts of the same names in cfg.
      p.walkableHeight = s.agentHeight;
      p.walkableRadius = s.agentRadius;
      p.walkableClimb = s.agentClimb;
      p.cs = cfg.cs;
      p.ch = cfg.ch;
      // The tree lets Detour find polygons near a point without testing all of them.
      p.buildBvTree = true;
      unsigned char* data = nullptr;
      int size = 0;
      if (!dtCreateNavMeshData(&p, &data, &size)) return fail("could not create the tile data");
      NavTileSet::Tile tile;
      tile.x = tx;
      tile.y = tz;
      // Detour allocated the block, so it is copied into the tile's own storage and given back
      // with dtFree.
      tile.data.assign(data, data + size);
      dtFree(data);
      // Counts the tiles built in this call, so a partial rebuild gives the sum for its own tiles
      // and not for the whole mesh.
      out.polygonCount += w.pmesh->npolys;
      out.tiles.push_back(std::move(tile));
    }
  }
  return out;
}

}  // namespace engine
