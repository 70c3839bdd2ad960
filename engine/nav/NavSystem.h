#pragma once
// The navigation system's own state (engine internal): the added instances, each with its
// Detour mesh and query built from a copy of its data's tiles and its pose, and the agent types.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshAgent;

struct NavInstance {
  int id = 0;
  std::shared_ptr<NavMeshData> data;
  std::uint64_t version = 0;  // of the data its Detour mesh was made from
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  Quaternion inverse = Quaternion::identity();
  bool identityPose = true;
  const Object* owner = nullptr;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;

  NavInstance() = default;
  NavInstance(const NavInstance&) = delete;
  NavInstance& operator=(const NavInstance&) = delete;
  ~NavInstance() { Release(); }
  void Release();
  // Makes the Detour mesh from the data's current tiles; false when the data is gone or empty.
  bool Load();

  Vector3 ToLocal(Vector3 p) const { return identityPose ? p : inverse * (p - position); }
  Vector3 ToWorld(Vector3 p) const { return identityPose ? p : rotation * p + position; }
};

// A query filter passing the polygons of an area mask (one flag bit per area, Detour's flags).
inline void SetAreaMask(dtQueryFilter& filter, int areaMask) {
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  filter.setExcludeFlags(0);
}

class NavSystem {
 public:
  static NavSystem& Get();

  NavInstance* Find(int id);
  // Reloads instances whose data changed and drops those whose data is gone.
  void Refresh();
  // The instance whose mesh lies nearest to the world point within halfExtents, with the polygon
  // and the nearest point (in the instance's space); null when none.
  NavInstance* Locate(Vector3 p, Vector3 halfExtents, const dtQueryFilter& filter, dtPolyRef* ref, float* nearest);

  int Add(const std::shared_ptr<NavMeshData>& data, Vector3 position, const Quaternion& rotation);
  bool Remove(int id);
  void Reset();

  std::vector<std::unique_ptr<NavInstance>> instances;
  std::vector<NavMeshBuildSettings> settings;
  std::vector<NavMeshAgent*> agents;  // running ones, in the order they started to run
  Event<> preUpdate;
  int nextId = 1;
  int nextAgentType = 1;
};

}  // namespace engine
