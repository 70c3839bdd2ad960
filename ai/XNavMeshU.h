#pragma once
// Run-time navigation meshes: tags that mark meshes and terrains as build sources, a builder
// that rebuilds a navigation mesh over a box following a transform, again and again, a prefab
// that places pre-built navigation data travelling with its object, their settings record, and
// two thin components. The engine's navigation system builds, stores and answers; these decide
// what is handed to it and when. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/MonoBehaviour.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavTerrain.h"

// Which geometry a collecting build reads (kept for scenes; the builder does not read it).
enum class NavMeshCollectGeometry { RenderMeshes = 0, PhysicsColliders = 1 };

struct XNavMeshUSettings {
  enum class CollectType : int32_t { None = 0, Volume = 1, Children = 2 };

  int32_t agentTypeId = 0;
  CollectType collectType = CollectType::Children;
  engine::Vector3 volumeSize{10, 10, 10};
  engine::Vector3 volumeCenter;
  int32_t layerMask = -1;
  NavMeshCollectGeometry useGeometry = NavMeshCollectGeometry::RenderMeshes;
  int32_t defaultArea = 0;
  bool overrideVoxelSize = false;
  float voxelSize = 0.1666667f;
  bool overrideTileSize = false;
  int32_t tileSize = 256;
};

class XNavMeshUBuildTag : public engine::MonoBehaviour {
 public:
  int32_t buildAreaId = 0;
  engine::Ref<engine::MeshFilter> buildMeshFilter;
  engine::Ref<engine::Terrain> buildTerrain;

  // Shared by every builder: the enabled tags with a mesh holder, and those with a terrain.
  static std::vector<XNavMeshUBuildTag*> navMeshBuildMeshes;
  static std::vector<XNavMeshUBuildTag*> navMeshBuildTerrains;

  // Clears sources, then the mesh sources in list order, then the terrain sources.
  static void Collect(std::vector<engine::NavMeshBuildSource>& sources);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class XNavMeshUBuilder : public engine::MonoBehaviour {
 public:
  static constexpr const char* NavMeshBuildeName = "XNavMeshUBuilder.navMeshData";

  XNavMeshUSettings navMeshSettings;
  engine::Ref<engine::Transform> followTrans;
  engine::Vector3 buildSize{60, 20, 60};
  bool buildAsync = true;
  std::shared_ptr<engine::NavMeshData> navMeshData;
  engine::NavMeshDataInstance navMeshInstance;
  std::shared_ptr<engine::AsyncOperation> buildOperation;
  std::vector<engine::NavMeshBuildSource> buildSources;

  void SetNavMeshInstance(bool b);
  void BuildNavMesh(bool bForceSync);
  engine::NavMeshBuildSettings GetNavMeshBuildSettings();
  engine::Bounds GetNavMeshBuildBounds() const;

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  engine::Task BuildLoop();
};

class XNavMeshUPrefab : public engine::MonoBehaviour {
 public:
  std::string navMeshTag;
  XNavMeshUSettings navMeshSettings;  // carried, not read
  std::shared_ptr<engine::NavMeshData> navMeshData;
  bool updateWithTrans = false;
  engine::NavMeshDataInstance navMeshInstance;
  engine::Vector3 navMeshPrevPosition;
  engine::Quaternion navMeshPrevRotation = engine::Quaternion::identity();

  static std::map<std::string, XNavMeshUPrefab*> gNavMeshPrefabs;

  bool IsValidScript() const { return !navMeshTag.empty(); }
  static void SetNavMeshRegist(bool b, XNavMeshUPrefab* tar);
  static void OnNavMeshPreUpdate();
  bool UpdateWithTransformChanged();
  void SetNavMeshInstance(bool b);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class XNavMeshUAgent : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::NavMeshAgent> navMeshAgent;

 protected:
  void OnEnable() override;
};

class XNavMeshUManager : public engine::MonoBehaviour {
 public:
  void InitNavMeshUManager() {}
};
