#pragma once
// The navigation system: navigation-mesh data, its instances in the system, path queries, the
// build settings of the agent types, and the navigation step of the frame (World.h), which swaps
// in finished asynchronous builds, raises the pre-update event once and then moves the agents.
//
// Detour has no rotated or moved meshes, so every added instance keeps its own Detour mesh and
// pose: queries transform into the instance's space and back, and instances do not join (a path
// never leaves the instance it starts on). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "engine/nav/NavMeshBuild.h"

namespace engine {

// Built navigation data: the tiles of one build, the box they were built in and the pose they
// are added at by default. Rebuilding it in place changes every instance that shows it.
class NavMeshData : public Object {
 public:
  NavMeshData() = default;
  explicit NavMeshData(int agentTypeID) : mAgentTypeID(agentTypeID) {}

  int agentTypeID() const { return mAgentTypeID; }
  Bounds sourceBounds() const { return mSourceBounds; }
  Vector3 position() const { return mPosition; }
  void set_position(Vector3 p) { mPosition = p; }
  Quaternion rotation() const { return mRotation; }
  void set_rotation(const Quaternion& q) { mRotation = q.normalized(); }

  const std::shared_ptr<const NavTileSet>& tiles() const { return mTiles; }
  int polygonCount() const { return mTiles ? mTiles->polygonCount : 0; }
  // Changes whenever the tiles are replaced.
  std::uint64_t version() const { return mVersion; }
  // Replaces the tiles (main thread). A build keeps the triangles and settings it used, so
  // carving obstacles can rebuild the tiles under them.
  void SetTiles(std::shared_ptr<const NavTileSet> tiles, const Bounds& sourceBounds, int agentTypeID,
                std::shared_ptr<const NavGeometry> geometry = nullptr, const NavMeshBuildSettings* settings = nullptr);
  const std::shared_ptr<const NavGeometry>& geometry() const { return mGeometry; }
  const NavMeshBuildSettings& buildSettings() const { return mBuildSettings; }

  // The stored form: a pre-built data asset's bytes. Reading is for outside input: it checks
  // every count and offset of the tile data against the byte length before Detour sees it, and
  // leaves the data unchanged (false, the reason in error) otherwise.
  std::vector<unsigned char> Serialize() const;
  bool Deserialize(const unsigned char* bytes, size_t size, std::string* error = nullptr);

 private:
  int mAgentTypeID = 0;
  Bounds mSourceBounds;
  Vector3 mPosition;
  Quaternion mRotation = Quaternion::identity();
  std::shared_ptr<const NavTileSet> mTiles;
  std::shared_ptr<const NavGeometry> mGeometry;
  NavMeshBuildSettings mBuildSettings;
  std::uint64_t mVersion = 0;
};

// The place of added data in the navigation system.
class NavMeshDataInstance {
 public:
  NavMeshDataInstance() = default;
  explicit NavMeshDataInstance(int id) : mId(id) {}
  bool valid() const;
  void Remove();
  const Object* owner() const;
  void set_owner(const Object* owner);
  int id() const { return mId; }
  friend bool operator==(const NavMeshDataInstance&, const NavMeshDataInstance&) = default;

 private:
  int mId = 0;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

class NavMeshPath {
 public:
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

struct NavMeshHit {
  Vector3 position;
  float distance = Mathf::Infinity;
  int mask = 0;
  bool hit = false;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;

  static NavMeshDataInstance AddNavMeshData(const std::shared_ptr<NavMeshData>& data);
  static NavMeshDataInstance AddNavMeshData(const std::shared_ptr<NavMeshData>& data, Vector3 position,
                                            const Quaternion& rotation);
  static void RemoveNavMeshData(NavMeshDataInstance instance);

  // The nearest point on the mesh within maxDistance of p.
  static bool SamplePosition(Vector3 p, NavMeshHit& hit, float maxDistance, int areaMask);
  // The corners of the shortest path from source to target over the areas of areaMask; false with
  // an invalid path when either end is off the mesh. A target that cannot be reached gives the
  // partial path to the nearest reachable point.
  static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);

  // Build settings by agent type. Type 0 exists from the start; an unknown id answers settings
  // whose agentTypeID is -1.
  static NavMeshBuildSettings GetSettingsByID(int agentTypeID);
  static NavMeshBuildSettings CreateSettings();
  static void SetSettings(const NavMeshBuildSettings& settings);
  static int GetSettingsCount();

  // Raised once per frame in the navigation step, before the agents move.
  static Event<>& onPreUpdate();

  // The frame's navigation step (World).
  static void Step(float dt);
  // Drops every instance, agent type but 0 and subscription (a new World).
  static void Reset();
};

// Builds data from sources inside a box (in the data's own space).
class NavMeshBuilder {
 public:
  // A new data object built from the sources (none: nothing was built, a console line says why).
  static std::shared_ptr<NavMeshData> BuildNavMeshData(const NavMeshBuildSettings& settings,
                                                       const std::vector<NavMeshBuildSource>& sources,
                                                       const Bounds& localBounds, Vector3 position,
                                                       const Quaternion& rotation);
  static bool UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds);
  // Copies the sources' triangles now; the navigation worker builds the tiles, and the navigation
  // step after it finished swaps them into the data (a data object destroyed meanwhile drops the
  // result) and completes the operation. None (and a warning) when the settings or box are refused.
  static std::shared_ptr<AsyncOperation> UpdateNavMeshDataAsync(const std::shared_ptr<NavMeshData>& data,
                                                                const NavMeshBuildSettings& settings,
                                                                const std::vector<NavMeshBuildSource>& sources,
                                                                const Bounds& localBounds);
};

}  // namespace engine
