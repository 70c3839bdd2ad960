// The stored form of navigation data (a pre-built data asset's bytes), little-endian:
//
//   offset  size  field
//   0       4     magic "ZNAV"
//   4       4     format version (1)
//   8       4     agent type id (int32)
//   12      12    grid origin (3 × float32)
//   24      4     tile width (float32, 0.5 .. 10^6)
//   28      4     tile height (float32, 0.5 .. 10^6)
//   32      4     maximum tiles (int32, 1 .. 2^14)
//   36      4     maximum polygons per tile (int32, 1 .. 2^22, with the tiles' bits at most 22)
//   40      24    source box: centre, extents (6 × float32)
//   64      4     tile count (uint32, at most the maximum tiles)
//   68      ...   per tile: x (int32), y (int32), byte count n (uint32), then n bytes of Detour
//                 tile data
//
// Detour trusts its tile bytes, so the reader checks each tile before Detour sees it: header
// magic and version, every section's size against the byte count (exactly), and every index the
// queries follow (polygon vertices and neighbours, detail sub-meshes and triangles, bounding
// volume leaves, off-mesh connections) against the counts, and that every polygon's detail mesh
// has a boundary edge (Detour's nearest-point query needs one).

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

#include "engine/nav/NavMesh.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'Z', 'N', 'A', 'V'};
constexpr std::uint32_t kVersion = 1;
constexpr size_t kHeadSize = 68;
constexpr float kMinTileWidth = 0.5f;

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

struct Writer {
  std::vector<unsigned char> out;
  void Bytes(const void* p, size_t n) {
    if (n == 0) return;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
  }
  template <class T>
  void Put(T v) {
    Bytes(&v, sizeof(T));
  }
};

struct Reader {
  const unsigned char* p;
  size_t left;
  template <class T>
  bool Get(T& v) {
    if (left < sizeof(T)) return false;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    left -= sizeof(T);
    return true;
  }
};

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Finite and within a billion units: Detour squares distances in float, and a square past the
// float range leaves its nearest-edge search without an edge (a read through null).
bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e9f) return false;
  return true;
}

bool FiniteAt(const unsigned char* p, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float v;
    std::memcpy(&v, p + i * sizeof(float), sizeof v);
    if (!Finite(&v, 1)) return false;
  }
  return true;
}

// Checks one tile's Detour bytes; the reason otherwise.
bool CheckTile(const unsigned char* data, size_t size, int maxPolys, std::string* error) {
  if (size < sizeof(dtMeshHeader)) return Fail(error, "tile shorter than its header");
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return Fail(error, "not Detour tile data");
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return Fail(error, "tile count out of range");
  if (h.polyCount > maxPolys) return Fail(error, "tile has more polygons than the grid allows");
  if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount || h.offMeshConCount > h.polyCount - h.offMeshBase)
    return Fail(error, "off-mesh polygons out of range");
  if (h.detailMeshCount < h.offMeshBase) return Fail(error, "ground polygons without detail meshes");
  if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !Finite(&h.bvQuantFactor, 1))
    return Fail(error, "tile bounds not finite");
  const size_t sizes[] = {
      Align4(sizeof(dtMeshHeader)),
      Align4(sizeof(float) * 3 * static_cast<size_t>(h.vertCount)),
      Align4(sizeof(dtPoly) * static_cast<size_t>(h.polyCount)),
      Align4(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount)),
      Align4(sizeof(dtPolyDetail) * static_cast<size_t>(h.detailMeshCount)),
      Align4(sizeof(float) * 3 * static_cast<size_t>(h.detailVertCount)),
      Align4(4 * static_cast<size_t>(h.detailTriCount)),
      Align4(sizeof(dtBVNode) * static_cast<size_t>(h.bvNodeCount)),
      Align4(sizeof(dtOffMeshConnection) * static_cast<size_t>(h.offMeshConCount)),
  };
  size_t offsets[9];
  size_t total = 0;
  for (int i = 0; i < 9; ++i) {
    offsets[i] = total;
    total += sizes[i];
  }
  if (total != size) return Fail(error, "tile byte count does not match its sections");

  auto at = [&](int section, size_t index, size_t stride) { return data + offsets[section] + index * stride; };
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly poly;
    std::memcpy(&poly, at(2, static_cast<size_t>(i), sizeof(dtPoly)), sizeof poly);
    const bool offMesh = poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
    if (offMesh != (i >= h.offMeshBase)) return Fail(error, "polygon type out of place");
    if (poly.vertCount < (offMesh ? 2 : 3) || poly.vertCount > DT_VERTS_PER_POLYGON)
      return Fail(error, "polygon vertex count out of range");
    for (int k = 0; k < poly.vertCount; ++k) {
      if (poly.verts[k] >= h.vertCount) return Fail(error, "polygon vertex out of range");
      const unsigned short nei = poly.neis[k];
      if (nei && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount) return Fail(error, "polygon neighbour out of range");
    }
    if (!offMesh) {
      dtPolyDetail pd;
      std::memcpy(&pd, at(4, static_cast<size_t>(i), sizeof(dtPolyDetail)), sizeof pd);
      if (std::uint64_t{pd.vertBase} + pd.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
          std::uint64_t{pd.triBase} + pd.triCount > static_cast<std::uint64_t>(h.detailTriCount))
        return Fail(error, "detail mesh out of range");
      // Detour's nearest point on a polygon walks its detail triangles' boundary edges and reads
      // through null without one.
      unsigned char boundary = 0;
      for (int t = 0; t < pd.triCount; ++t) {
        const unsigned char* tri = at(6, pd.triBase + static_cast<size_t>(t), 4);
        for (int k = 0; k < 3; ++k)
          if (tri[k] >= poly.vertCount + pd.vertCount) return Fail(error, "detail triangle out of range");
        boundary |= tri[3] & 0x15;  // the boundary flag of each of the three edges
      }
      if (!boundary) return Fail(error, "polygon without a boundary edge in its detail mesh");
    }
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode node;
    std::memcpy(&node, at(7, static_cast<size_t>(i), sizeof(dtBVNode)), sizeof node);
    if (node.i >= h.polyCount || node.i < -h.bvNodeCount) return Fail(error, "bounding volume node out of range");
  }
  for (int i = 0; i < h.offMeshConCount; ++i) {
    dtOffMeshConnection con;
    std::memcpy(&con, at(8, static_cast<size_t>(i), sizeof(dtOffMeshConnection)), sizeof con);
    if (con.poly < h.offMeshBase || con.poly >= h.polyCount) return Fail(error, "off-mesh connection out of range");
    if (!Finite(con.pos, 6) || !Finite(&con.rad, 1)) return Fail(error, "off-mesh connection not finite");
  }
  if (!FiniteAt(data + offsets[1], 3 * static_cast<size_t>(h.vertCount)) ||
      !FiniteAt(data + offsets[5], 3 * static_cast<size_t>(h.detailVertCount)))
    return Fail(error, "vertex not finite");
  return true;
}

}  // namespace

std::vector<unsigned char> NavMeshData::Serialize() const {
  Writer w;
  w.Bytes(kMagic, 4);
  w.Put(kVersion);
  w.Put(static_cast<std::int32_t>(mAgentTypeID));
  const NavTileSet empty;
  const NavTileSet& t = mTiles ? *mTiles : empty;
  for (float f : t.origin) w.Put(f);
  w.Put(t.tileWidth > 0 ? t.tileWidth : 1.0f);
  w.Put(t.tileHeight > 0 ? t.tileHeight : 1.0f);
  w.Put(static_cast<std::int32_t>(t.maxTiles));
  w.Put(static_cast<std::int32_t>(t.maxPolys));
  for (float f : {mSourceBounds.center.x, mSourceBounds.center.y, mSourceBounds.center.z, mSourceBounds.extents.x,
                  mSourceBounds.extents.y, mSourceBounds.extents.z})
    w.Put(f);
  w.Put(static_cast<std::uint32_t>(t.tiles.size()));
  for (const auto& tile : t.tiles) {
    w.Put(static_cast<std::int32_t>(tile.x));
    w.Put(static_cast<std::int32_t>(tile.y));
    w.Put(static_cast<std::uint32_t>(tile.data.size()));
    w.Bytes(tile.data.data(), tile.data.size());
  }
  return std::move(w.out);
}

bool NavMeshData::Deserialize(const unsigned char* bytes, size_t size, std::string* error) {
  if (!bytes || size < kHeadSize) return Fail(error, "shorter than the navigation data head");
  if (std::memcmp(bytes, kMagic, 4) != 0) return Fail(error, "not navigation data");
  Reader r{bytes + 4, size - 4};
  std::uint32_t version = 0, tileCount = 0;
  std::int32_t agentType = 0, maxTiles = 0, maxPolys = 0;
  auto tiles = std::make_shared<NavTileSet>();
  float box[6];
  r.Get(version);
  if (version != kVersion) return Fail(error, "unknown navigation data version");
  r.Get(agentType);
  for (float& f : tiles->origin) r.Get(f);
  r.Get(tiles->tileWidth);
  r.Get(tiles->tileHeight);
  r.Get(maxTiles);
  r.Get(maxPolys);
  for (float& f : box) r.Get(f);
  r.Get(tileCount);
  if (!Finite(tiles->origin, 3) || !Finite(box, 6)) return Fail(error, "grid not finite");
  // Detour's queries visit every grid cell their box covers: tiles far smaller than a query's
  // reach would make one query take unbounded time.
  if (!(tiles->tileWidth >= kMinTileWidth) || !(tiles->tileHeight >= kMinTileWidth) ||
      !(tiles->tileWidth <= 1e6f) || !(tiles->tileHeight <= 1e6f))
    return Fail(error, "tile size out of range");
  if (maxTiles < 1 || maxTiles > (1 << 14) || maxPolys < 1 || maxPolys > (1 << 22))
    return Fail(error, "grid limits out of range");
  int tileBits = 0, polyBits = 0;
  while ((1 << tileBits) < maxTiles) ++tileBits;
  while ((1 << polyBits) < maxPolys) ++polyBits;
  if (tileBits + polyBits > 22) return Fail(error, "grid limits pass 32-bit references");
  if (tileCount > static_cast<std::uint32_t>(maxTiles)) return Fail(error, "more tiles than the grid holds");
  tiles->maxTiles = maxTiles;
  tiles->maxPolys = maxPolys;
  for (std::uint32_t i = 0; i < tileCount; ++i) {
    NavTileSet::Tile tile;
    std::int32_t x = 0, y = 0;
    std::uint32_t n = 0;
    if (!r.Get(x) || !r.Get(y) || !r.Get(n)) return Fail(error, "tile head cut short");
    if (n > r.left) return Fail(error, "tile bytes cut short");
    if (!CheckTile(r.p, n, maxPolys, error)) return false;
    dtMeshHeader h;
    std::memcpy(&h, r.p, sizeof h);
    if (h.x != x || h.y != y) return Fail(error, "tile place does not match its data");
    tile.x = x;
    tile.y = y;
    tile.data.assign(r.p, r.p + n);
    tiles->polygonCount += h.polyCount;
    r.p += n;
    r.left -= n;
    tiles->tiles.push_back(std::move(tile));
  }
  if (r.left != 0) return Fail(error, "bytes after the last tile");
  Bounds source;
  source.center = {box[0], box[1], box[2]};
  source.extents = {box[3], box[4], box[5]};
  SetTiles(std::move(tiles), source, agentType);
  return true;
}

}  // namespace engine
