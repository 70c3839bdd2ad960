/*
 * Feeds the engine's navigation system from two sides. Enabled tags put themselves in shared
 * lists, which a builder turns into sources on each build and bakes into its own data, over a box
 * around the followed transform. Prefabs instead add data that already exists at their object's
 * pose, and the registered ones are checked for movement before each navigation update. Both keep
 * an instance handle that must be removed before the data can be added again. The shared lists and
 * the tag map hold plain pointers, so disabling has to undo what enabling registered.
 */
#include "ai/XNavMeshU.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Matrix4x4.h"
#include "foundation/XLog.h"

std::vector<XNavMeshUBuildTag*> XNavMeshUBuildTag::navMeshBuildMeshes;
std::vector<XNavMeshUBuildTag*> XNavMeshUBuildTag::navMeshBuildTerrains;
std::map<std::string, XNavMeshUPrefab*> XNavMeshUPrefab::gNavMeshPrefabs;

namespace {

// Add and Remove both take their handler from here, so both name the same function.
engine::Event<>::Handler PreUpdateHandler() {
  return engine::Event<>::Handler::Function(&XNavMeshUPrefab::OnNavMeshPreUpdate);
}

}  // namespace

// ---- tags

void XNavMeshUBuildTag::OnEnable() {
  buildMeshFilter = GetComponent<engine::MeshFilter>();
  // An object with both a mesh holder and a terrain enters both lists and gives two sources.
  if (buildMeshFilter) navMeshBuildMeshes.push_back(this);
  buildTerrain = GetComponent<engine::Terrain>();
  if (buildTerrain) navMeshBuildTerrains.push_back(this);
}

void XNavMeshUBuildTag::OnDisable() {
  std::erase(navMeshBuildMeshes, this);
  std::erase(navMeshBuildTerrains, this);
}

void XNavMeshUBuildTag::Collect(std::vector<engine::NavMeshBuildSource>& sources) {
  sources.clear();
  for (XNavMeshUBuildTag* tag : navMeshBuildMeshes) {
    // The mesh is looked up anew at each collection, so one exchanged after enabling is picked up,
    // and a tag whose holder or mesh is gone is passed over.
    engine::MeshFilter* holder = tag->buildMeshFilter.Get();
    engine::Mesh* mesh = holder ? holder->sharedMesh() : nullptr;
    if (!mesh) continue;
    engine::NavMeshBuildSource s;
    s.shape = engine::NavMeshBuildSourceShape::Mesh;
    s.sourceObject = mesh;
    s.transform = holder->transform()->localToWorldMatrix();
    s.area = tag->buildAreaId;
    sources.push_back(s);
  }
  for (XNavMeshUBuildTag* tag : navMeshBuildTerrains) {
    engine::Terrain* terrain = tag->buildTerrain.Get();
    engine::TerrainData* data = terrain ? terrain->terrainData() : nullptr;
    if (!data) continue;
    engine::NavMeshBuildSource s;
    s.shape = engine::NavMeshBuildSourceShape::Terrain;
    s.sourceObject = data;
    // A terrain is placed by position alone; rotation and scale are left out, unlike the full
    // matrix used for meshes.
    s.transform = engine::Matrix4x4::Translate(terrain->transform()->position());
    s.area = tag->buildAreaId;
    sources.push_back(s);
  }
}

// ---- builder

void XNavMeshUBuilder::OnEnable() {
  if (!followTrans) followTrans = transform();
  // The data has to exist before the next steps, since both SetNavMeshInstance and BuildNavMesh
  // return at once without it. The forced synchronous build fills it before OnEnable returns,
  // rather than leaving that to the loop.
  navMeshData = std::make_shared<engine::NavMeshData>(navMeshSettings.agentTypeId);
  navMeshData->set_name(NavMeshBuildeName);
  SetNavMeshInstance(true);
  BuildNavMesh(true);
}

void XNavMeshUBuilder::Start() { StartCoroutine(BuildLoop()); }

void XNavMeshUBuilder::OnDisable() {
  SetNavMeshInstance(false);
  // This enabling's data goes with it, so a build still running for it is dropped at its swap.
  if (navMeshData) engine::DestroyImmediate(navMeshData.get());
  buildOperation = nullptr;
}

engine::Task XNavMeshUBuilder::BuildLoop() {
  for (;;) {
    BuildNavMesh(false);
    // The loop holds its own reference, so OnDisable may clear buildOperation during the wait.
    // Without an operation, as after a synchronous build, the next build follows one frame later.
    if (std::shared_ptr<engine::AsyncOperation> op = buildOperation) {
      while (!op->isDone()) co_await engine::NextFrame{};
    } else {
      co_await engine::NextFrame{};
    }
  }
}

void XNavMeshUBuilder::SetNavMeshInstance(bool b) {
  if (b) {
    // A second call while the instance is valid does nothing, so the data is not added twice.
    if (navMeshInstance.valid() || !navMeshData) return;
    navMeshInstance = engine::NavMesh::AddNavMeshData(navMeshData);
    navMeshInstance.set_owner(this);
  } else {
    navMeshInstance.Remove();
    navMeshInstance = {};
  }
}

engine::NavMeshBuildSettings XNavMeshUBuilder::GetNavMeshBuildSettings() {
  engine::NavMeshBuildSettings s = engine::NavMesh::GetSettingsByID(navMeshSettings.agentTypeId);
  // An id of -1 marks settings that were not found. The wanted id is written back so the build
  // still runs for that agent type; the warning repeats with each build.
  if (s.agentTypeID == -1) {
    engine::Debug::LogWarning("No build settings for agent type ID " + std::to_string(navMeshSettings.agentTypeId));
    s.agentTypeID = navMeshSettings.agentTypeId;
  }
  if (navMeshSettings.overrideTileSize) {
    s.overrideTileSize = true;
    s.tileSize = navMeshSettings.tileSize;
  }
  if (navMeshSettings.overrideVoxelSize) {
    s.overrideVoxelSize = true;
    s.voxelSize = navMeshSettings.voxelSize;
  }
  return s;
}

engine::Bounds XNavMeshUBuilder::GetNavMeshBuildBounds() const {
  const engine::Transform* t = followTrans.Get();
  const engine::Vector3 v = t ? t->position() : engine::Vector3{};
  // Snaps the centre down to steps of a tenth of the box, so the box stays put while the target
  // moves within a step. With a size of 60 the step is 6: 14.5 gives 12, and -1 gives -6. The
  // target stays well inside, at most a tenth of the size from the centre. A size of zero or less
  // leaves the value unsnapped.
  auto quantize = [](float value, float size) {
    const float q = size * 0.1f;
    return q > 0 ? q * std::floor(value / q) : value;
  };
  const engine::Vector3 center{quantize(v.x, buildSize.x), quantize(v.y, buildSize.y), quantize(v.z, buildSize.z)};
  return engine::Bounds(center, buildSize);
}

void XNavMeshUBuilder::BuildNavMesh(bool bForceSync) {
  if (!navMeshData || navMeshData->IsDestroyed()) return;
  XNavMeshUBuildTag::Collect(buildSources);
  const engine::NavMeshBuildSettings settings = GetNavMeshBuildSettings();
  const engine::Bounds box = GetNavMeshBuildBounds();
  if (bForceSync || !buildAsync) {
    engine::NavMeshBuilder::UpdateNavMeshData(*navMeshData, settings, buildSources, box);
    buildOperation = nullptr;
  } else {
    buildOperation = engine::NavMeshBuilder::UpdateNavMeshDataAsync(navMeshData, settings, buildSources, box);
  }
}

// ---- prefabs

void XNavMeshUPrefab::OnEnable() {
  // A prefab without a tag switches itself off before anything is registered or added.
  if (!IsValidScript()) {
    set_enabled(false);
    return;
  }
  SetNavMeshRegist(true, this);
  SetNavMeshInstance(true);
}

void XNavMeshUPrefab::OnDisable() {
  SetNavMeshInstance(false);
  SetNavMeshRegist(false, this);
}

void XNavMeshUPrefab::SetNavMeshRegist(bool b, XNavMeshUPrefab* tar) {
  if (!tar) return;
  if (b) {
    // Only prefabs that follow their transform are registered; the others keep the pose they had
    // when enabled.
    if (tar->navMeshTag.empty() || !tar->updateWithTrans) return;
    if (gNavMeshPrefabs.empty()) engine::NavMesh::onPreUpdate().Add(PreUpdateHandler());
    // The first holder keeps the tag. The second is still placed by OnEnable, but the pre-update
    // does not move it.
    if (gNavMeshPrefabs.contains(tar->navMeshTag)) {
      XLog::LogError("duplication NavMeshPrefab | " + tar->navMeshTag);
      return;
    }
    gNavMeshPrefabs[tar->navMeshTag] = tar;
  } else {
    if (tar->navMeshTag.empty()) return;
    // Whichever component holds the tag leaves with it.
    gNavMeshPrefabs.erase(tar->navMeshTag);
    if (gNavMeshPrefabs.empty()) engine::NavMesh::onPreUpdate().Remove(PreUpdateHandler());
  }
}

void XNavMeshUPrefab::OnNavMeshPreUpdate() {
  // A copy: a move may re-add data, which calls nothing back, but stay independent of the map.
  std::vector<XNavMeshUPrefab*> prefabs;
  for (auto& [tag, prefab] : gNavMeshPrefabs) prefabs.push_back(prefab);
  for (XNavMeshUPrefab* p : prefabs) p->UpdateWithTransformChanged();
}

bool XNavMeshUPrefab::UpdateWithTransformChanged() {
  if (!updateWithTrans) return false;
  const engine::Vector3 position = transform()->position();
  const engine::Quaternion rotation = transform()->rotation();
  // The comparison is with the pose last placed, not that of the last frame, so slow drift adds up
  // until it counts. The limits are a distance of 0.00001 and, as the dot product is the cosine of
  // half the angle, a turn of about 0.16 degrees.
  const bool moved = (position - navMeshPrevPosition).sqrMagnitude() >= 1e-10f;
  const bool turned = engine::Quaternion::Dot(rotation, navMeshPrevRotation) <= 0.999999f;
  if (!moved && !turned) return false;
  // The removal must come first: SetNavMeshInstance(true) returns early while the old instance is
  // valid, and the pose is handed over only when data is added.
  SetNavMeshInstance(false);
  SetNavMeshInstance(true);
  return true;
}

void XNavMeshUPrefab::SetNavMeshInstance(bool b) {
  if (b) {
    if (navMeshInstance.valid()) return;
    const engine::Vector3 position = transform()->position();
    const engine::Quaternion rotation = transform()->rotation();
    if (navMeshData) {
      navMeshInstance = engine::NavMesh::AddNavMeshData(navMeshData, position, rotation);
      navMeshInstance.set_owner(this);
    }
    // Recorded even without data, so an unmoved prefab that has none is not handled again at each
    // pre-update.
    navMeshPrevPosition = position;
    navMeshPrevRotation = rotation;
  } else {
    navMeshInstance.Remove();
    navMeshInstance = {};
  }
}

// ---- agent

void XNavMeshUAgent::OnEnable() {
  // A reference that is already set is kept; the lookup only fills an empty one.
  if (!navMeshAgent) navMeshAgent = GetComponent<engine::NavMeshAgent>();
}
