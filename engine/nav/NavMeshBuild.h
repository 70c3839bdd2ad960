#pragma once
// Navigation-mesh building: the build settings of an agent type, the sources (mesh and terrain
// triangles with an area), and the Recast pipeline that turns the sources inside a box into
// Detour tile data. Polygon references are Detour's 32-bit ones.
//
// A build copies the sources' triangles inside the box into world space (NavGeometry), then
// builds every tile of the box's grid from that copy alone, so the tile step may run on another
// thread while the main thread goes on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

class Object;

struct NavMeshBuildSettings {
  int agentTypeID = 0;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentSlope = 45.0f;  // degrees
  float agentClimb = 0.75f;
  float minRegionArea = 2.0f;  // square world units; smaller islands are dropped
  bool overrideVoxelSize = false;
  float voxelSize = 0.1666667f;  // a third of the radius unless overridden
  bool overrideTileSize = false;
  int tileSize = 256;  // voxels per tile side
};

enum class NavMeshBuildSourceShape { Mesh = 0, Terrain = 1 };

struct NavMeshBuildSource {
  NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Mesh;
  const Object* sourceObject = nullptr;  // a Mesh; read during the call only
  Matrix4x4 transform = Matrix4x4::identity();
  int area = 0;
};

// An authored off-mesh link: two points, a width, both ways or one, an area.
struct NavMeshLinkData {
  Vector3 startPosition, endPosition;
  float width = 0;
  bool bidirectional = true;
  int area = 0;
};

// The copied triangles of one build, in world space, with the area of each (-1: too steep).
struct NavGeometry {
  std::vector<float> verts;  // x, y, z
  std::vector<int> tris;
  std::vector<int> areas;
  std::vector<NavMeshLinkData> links;
  int triangleCount() const { return static_cast<int>(tris.size() / 3); }
};

// A footprint cut out of the walkable surface (a carving obstacle's box, in the data's space).
struct NavCut {
  Vector3 center, halfExtents;
  Quaternion rotation;
};

// What else a build takes: the cuts, and when not empty the only tiles to build (x, y).
struct NavBuildExtras {
  std::vector<NavCut> cuts;
  std::vector<std::pair<int, int>> onlyTiles;
};

// The result of a build: Detour's grid parameters and one data blob per non-empty tile.
struct NavTileSet {
  float origin[3] = {0, 0, 0};
  float tileWidth = 0, tileHeight = 0;
  int maxTiles = 1, maxPolys = 1;
  struct Tile {
    int x = 0, y = 0;
    std::vector<unsigned char> data;
  };
  std::vector<Tile> tiles;
  int polygonCount = 0;
};

class NavTileBuilder {
 public:
  // The cap on a build's voxel columns (width × depth of the box's grid); a larger box is refused.
  static std::int64_t maxVoxelColumns();
  static void set_maxVoxelColumns(std::int64_t columns);

  // Copies the triangles of the sources that fall inside the box, and the running off-mesh links
  // that start in it, moved by worldToData into the data's space (main thread).
  static NavGeometry Collect(const NavMeshBuildSettings& settings, const std::vector<NavMeshBuildSource>& sources,
                             const Bounds& box, const Matrix4x4& worldToData = Matrix4x4::identity());
  // Builds the tiles of the box from the copied triangles; none (and a console line) when the
  // settings or the box are refused or the result passes Detour's tile and polygon budget. Any
  // thread: touches nothing but its arguments. error receives the reason.
  static std::optional<NavTileSet> BuildTiles(const NavMeshBuildSettings& settings, const NavGeometry& geometry,
                                              const Bounds& box, std::string* error = nullptr,
                                              const NavBuildExtras* extras = nullptr);
  // The tiles (x, y) of the box's grid that an area of the xz plane touches, border included.
  static std::vector<std::pair<int, int>> TilesTouching(const NavMeshBuildSettings& settings, const Bounds& box,
                                                        Vector3 lo, Vector3 hi);
  // Whether settings and box can be built; the reason otherwise.
  static bool CheckSettings(const NavMeshBuildSettings& settings, const Bounds& box, std::string* reason);
};

}  // namespace engine
