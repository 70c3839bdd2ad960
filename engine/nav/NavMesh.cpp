/*
 * Keeps the added navigation data as instances, each with its own Detour mesh, query and pose, and
 * answers point and path queries over them. Queries call Refresh first, which drops instances of
 * destroyed data and reloads those whose data has a new version, then Locate picks the instance
 * nearest the point. Detour works in the instance's local space, so points are converted on the
 * way in and out. Builds end in SetTiles, whose version step is what makes running instances pick
 * up the new tiles.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Matrix4x4.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWorker.h"

namespace engine {
namespace {

// Caps the nodes a path search may open; a search that runs out may stop short of its target,
// which CalculatePath reports as a partial path.
constexpr int kMaxQueryNodes = 2048;
// Sizes both the polygon and the corner buffers of CalculatePath, which live on the stack.
constexpr int kMaxPathPolys = 256;

NavMeshBuildSettings DefaultSettings() { return NavMeshBuildSettings{}; }

}  // namespace

// ---- data

void NavMeshData::SetTiles(std::shared_ptr<const NavTileSet> tiles, const Bounds& sourceBounds, int agentTypeID,
                           std::shared_ptr<const NavGeometry> geometry, const NavMeshBuildSettings* settings) {
  mTiles = std::move(tiles);
  mGeometry = std::move(geometry);
  // Without settings the ones from the last build stay in place.
  if (settings) mBuildSettings = *settings;
  mSourceBounds = sourceBounds;
  mAgentTypeID = agentTypeID;
  // Refresh compares this number with the one each instance loaded, so tiles replaced without the
  // step would go unnoticed.
  ++mVersion;
}

// ---- instances

void NavInstance::Release() {
  // The query points into the mesh, so it goes first. Both calls accept null, and clearing the
  // pointers lets Release run again on an instance that is already empty.
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
  query = nullptr;
  mesh = nullptr;
}

bool NavInstance::Load() {
  Release();
  const auto& d = data;
  if (!d || d->IsDestroyed()) return false;
  // Noted before anything can fail, so a failed load is not tried again on every Refresh, only
  // once the data changes.
  version = d->version();
  const auto& tiles = d->tiles();
  // The query stays null, and Locate passes over such an instance.
  if (!tiles || tiles->tiles.empty()) return true;  // added, nothing to walk on yet
  dtNavMeshParams params{};
  std::memcpy(params.orig, tiles->origin, sizeof params.orig);
  params.tileWidth = tiles->tileWidth;
  params.tileHeight = tiles->tileHeight;
  params.maxTiles = tiles->maxTiles;
  params.maxPolys = tiles->maxPolys;
  mesh = dtAllocNavMesh();
  query = dtAllocNavMeshQuery();
  if (!mesh || !query || dtStatusFailed(mesh->init(&params))) {
    Release();
    return false;
  }
  // Detour links tiles inside their own bytes, so each instance adds its own copy.
  for (const NavTileSet::Tile& tile : tiles->tiles) {
    auto* copy = static_cast<unsigned char*>(dtAlloc(tile.data.size(), DT_ALLOC_PERM));
    // A tile that cannot be copied or added is left out, and the rest of the mesh still loads.
    if (!copy) continue;
    std::memcpy(copy, tile.data.data(), tile.data.size());
    // With DT_TILE_FREE_DATA the mesh owns the copy once the tile is added; when adding fails it
    // is still ours to free.
    if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr)))
      dtFree(copy);
  }
  if (dtStatusFailed(query->init(mesh, kMaxQueryNodes))) {
    Release();
    return false;
  }
  return true;
}

NavSystem& NavSystem::Get() {
  static NavSystem system;
  return system;
}

NavInstance* NavSystem::Find(int id) {
  for (auto& inst : instances)
    if (inst->id == id) return inst.get();
  return nullptr;
}

void NavSystem::Refresh() {
  // Destroyed data goes first, so the loop below never reloads it. Erasing frees the instance, so
  // a pointer from Find or Locate must not be kept across this call.
  std::erase_if(instances, [](const std::unique_ptr<NavInstance>& inst) { return inst->data->IsDestroyed(); });
  for (auto& inst : instances)
    if (inst->data->version() != inst->version) inst->Load();
}

// Searches every loaded instance and returns the one with the closest polygon, or null. The
// polygon reference means something only to that instance's mesh, and the nearest point is in its
// local space. Both outputs are untouched when null is returned, so callers must test the result
// before reading them.
NavInstance* NavSystem::Locate(Vector3 p, Vector3 halfExtents, const dtQueryFilter& filter, dtPolyRef* ref,
                               float* nearest) {
  NavInstance* best = nullptr;
  float bestDist = Mathf::Infinity;
  const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  for (auto& inst : instances) {
    if (!inst->query) continue;
    const Vector3 local = inst->ToLocal(p);
    const float c[3] = {local.x, local.y, local.z};
    dtPolyRef r = 0;
    float pt[3];
    // Detour reports success with a zero reference when no polygon lies within the extents, so
    // both are tested.
    if (dtStatusFailed(inst->query->findNearestPoly(c, ext, &filter, &r, pt)) || !r) continue;
    const float d = dtVdistSqr(c, pt);
    // Squared distances are enough for comparing. On a tie the instance added earlier stays.
    if (d < bestDist) {
      bestDist = d;
      best = inst.get();
      *ref = r;
      dtVcopy(nearest, pt);
    }
  }
  return best;
}

int NavSystem::Add(const std::shared_ptr<NavMeshData>& data, Vector3 position, const Quaternion& rotation) {
  auto inst = std::make_unique<NavInstance>();
  inst->id = nextId++;
  inst->data = data;
  inst->position = position;
  inst->rotation = rotation.normalized();
  inst->inverse = Quaternion::Inverse(inst->rotation);
  // A unit quaternion whose x, y and z are zero has w of 1 or -1, and both mean no rotation, so w
  // need not be tested.
  inst->identityPose = position.x == 0 && position.y == 0 && position.z == 0 &&
                       inst->rotation.x == 0 && inst->rotation.y == 0 && inst->rotation.z == 0;
  // The result is not needed: an instance without a mesh still gets its id, and Refresh loads it
  // when its data gets a new version.
  inst->Load();
  const int id = inst->id;
  instances.push_back(std::move(inst));
  return id;
}

bool NavSystem::Remove(int id) {
  return std::erase_if(instances, [id](const std::unique_ptr<NavInstance>& inst) { return inst->id == id; }) > 0;
}

void NavSystem::Reset() {
  instances.clear();
  settings.assign(1, DefaultSettings());
  agents.clear();
  preUpdate.Clear();
  nextId = 1;
  nextAgentType = 1;
}

bool NavMeshDataInstance::valid() const {
  if (mId == 0) return false;
  // Refreshing first removes an instance whose data was destroyed, so its handle reads as invalid
  // at once.
  NavSystem::Get().Refresh();
  return NavSystem::Get().Find(mId) != nullptr;
}

void NavMeshDataInstance::Remove() {
  NavSystem::Get().Remove(mId);
  // Zero is the id valid() takes for no instance. Other copies of the handle keep the old id,
  // which Find no longer matches.
  mId = 0;
}

const Object* NavMeshDataInstance::owner() const {
  const NavInstance* inst = NavSystem::Get().Find(mId);
  return inst ? inst->owner : nullptr;
}

void NavMeshDataInstance::set_owner(const Object* owner) {
  if (NavInstance* inst = NavSystem::Get().Find(mId)) inst->owner = owner;
}

// ---- the system's calls

NavMeshDataInstance NavMesh::AddNavMeshData(const std::shared_ptr<NavMeshData>& data) {
  if (!data) return {};
  return AddNavMeshData(data, data->position(), data->rotation());
}

NavMeshDataInstance NavMesh::AddNavMeshData(const std::shared_ptr<NavMeshData>& data, Vector3 position,
                                            const Quaternion& rotation) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!data || data->IsDestroyed()) return {};
  return NavMeshDataInstance(NavSystem::Get().Add(data, position, rotation));
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) { instance.Remove(); }

bool NavMesh::SamplePosition(Vector3 p, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  NavSystem& sys = NavSystem::Get();
  sys.Refresh();
  // Written as a negation so that NaN is refused along with zero and negative distances.
  if (!(maxDistance > 0)) return false;
  dtQueryFilter filter;
  SetAreaMask(filter, areaMask);
  dtPolyRef ref = 0;
  float nearest[3];
  NavInstance* inst = sys.Locate(p, {maxDistance, maxDistance, maxDistance}, filter, &ref, nearest);
  if (!inst) return false;
  const Vector3 world = inst->ToWorld({nearest[0], nearest[1], nearest[2]});
  const float d = Vector3::Distance(world, p);
  // The search used a box, which reaches further at its corners than the distance allowed: with a
  // maximum of 2, a point off by 1.5 on each axis is inside the box but about 2.6 away.
  if (d > maxDistance) return false;
  unsigned char area = 0;
  inst->mesh->getPolyArea(ref, &area);
  hit.position = world;
  hit.distance = d;
  // One bit per area: area 3 gives 8. Areas above 15 share bit 15.
  hit.mask = 1 << std::min<int>(area, 15);
  hit.hit = true;
  return true;
}

// The path stays within the instance nearest the source; the target is looked up in that same
// instance, so two separately added meshes are not joined. A partial path also returns true, and
// callers must read the status to tell it from a complete one.
bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  NavSystem& sys = NavSystem::Get();
  sys.Refresh();
  dtQueryFilter filter;
  SetAreaMask(filter, areaMask);
  const Vector3 ext{2, 4, 2};
  dtPolyRef startRef = 0;
  float start[3];
  NavInstance* inst = sys.Locate(source, ext, filter, &startRef, start);
  if (!inst) return false;
  const Vector3 localTarget = inst->ToLocal(target);
  const float tc[3] = {localTarget.x, localTarget.y, localTarget.z};
  const float e[3] = {ext.x, ext.y, ext.z};
  dtPolyRef endRef = 0;
  float end[3];
  if (dtStatusFailed(inst->query->findNearestPoly(tc, e, &filter, &endRef, end)) || !endRef) return false;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  const dtStatus status = inst->query->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(status) || npolys == 0) return false;
  float endPoint[3];
  dtVcopy(endPoint, end);
  // Both tests matter: the status covers a search that could not reach the target, and the last
  // polygon also shows a path cut off by a full buffer.
  const bool partial = polys[npolys - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
  // The target is not on the last polygon reached, so the path ends at the point of that polygon
  // closest to it.
  if (polys[npolys - 1] != endRef)
    inst->query->closestPointOnPoly(polys[npolys - 1], end, endPoint, nullptr);
  float straight[kMaxPathPolys * 3];
  int ncorners = 0;
  inst->query->findStraightPath(start, endPoint, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxPathPolys);
  path.corners.reserve(static_cast<size_t>(ncorners));
  for (int i = 0; i < ncorners; ++i)
    path.corners.push_back(inst->ToWorld({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]}));
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

NavMeshBuildSettings NavMesh::GetSettingsByID(int agentTypeID) {
  for (const auto& s : NavSystem::Get().settings)
    if (s.agentTypeID == agentTypeID) return s;
  // An unknown type is answered with default settings whose id is -1, which is how callers can
  // tell.
  NavMeshBuildSettings unknown;
  unknown.agentTypeID = -1;
  return unknown;
}

NavMeshBuildSettings NavMesh::CreateSettings() {
  NavSystem& sys = NavSystem::Get();
  NavMeshBuildSettings s;
  s.agentTypeID = sys.nextAgentType++;
  sys.settings.push_back(s);
  // The caller gets a copy; changes to it take effect through SetSettings, which finds the entry
  // by this id and ignores ids it does not know.
  return s;
}

void NavMesh::SetSettings(const NavMeshBuildSettings& settings) {
  for (auto& s : NavSystem::Get().settings)
    if (s.agentTypeID == settings.agentTypeID) s = settings;
}

int NavMesh::GetSettingsCount() { return static_cast<int>(NavSystem::Get().settings.size()); }

Event<>& NavMesh::onPreUpdate() { return NavSystem::Get().preUpdate; }

void NavMesh::Step(float dt) {
  NavSystem& sys = NavSystem::Get();
  NavWorker::Apply();
  NavMeshObstacle::StepAll(dt);
  // Placed after the worker and obstacle calls, so that data they changed is reloaded before
  // listeners and agents run.
  sys.Refresh();
  sys.preUpdate.InvokeAll();
  NavMeshAgent::StepAll(dt);
}

void NavMesh::Reset() {
  NavWorker::Reset();
  NavSystem::Get().Reset();
}

// ---- building

namespace {

// The map from world space into the data's own space.
Matrix4x4 WorldToData(const NavMeshData& data) {
  // Scale is fixed at one. For data at (10, 0, 0) without rotation, a world point at x = 12 maps
  // to x = 2.
  return Matrix4x4::TRS(data.position(), data.rotation(), Vector3::one()).inverse();
}

// True means stop: the settings or the box failed the check and the reason has been logged.
bool Refused(const NavMeshBuildSettings& settings, const Bounds& box) {
  std::string error;
  if (NavTileBuilder::CheckSettings(settings, box, &error)) return false;
  Debug::LogWarning("Navigation mesh build refused: " + error);
  return true;
}

// The data is changed by the last step alone, so a refused or failed build leaves its former tiles
// in use.
bool Build(NavMeshData& data, const NavMeshBuildSettings& settings, const std::vector<NavMeshBuildSource>& sources,
           const Bounds& box) {
  if (Refused(settings, box)) return false;
  std::string error;
  auto geometry = std::make_shared<const NavGeometry>(
      NavTileBuilder::Collect(settings, sources, box, WorldToData(data)));
  NavBuildExtras extras;
  // Cuts are gathered for this very data and passed beside the geometry, which is stored without
  // them.
  extras.cuts = NavMeshObstacle::Cuts(data);
  auto tiles = NavTileBuilder::BuildTiles(settings, *geometry, box, &error, &extras);
  if (!tiles) {
    Debug::LogError("Navigation mesh build failed: " + error);
    return false;
  }
  data.SetTiles(std::make_shared<const NavTileSet>(std::move(*tiles)), box, settings.agentTypeID, std::move(geometry),
                &settings);
  return true;
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshBuilder::BuildNavMeshData(const NavMeshBuildSettings& settings,
                                                              const std::vector<NavMeshBuildSource>& sources,
                                                              const Bounds& localBounds, Vector3 position,
                                                              const Quaternion& rotation) {
  auto data = std::make_shared<NavMeshData>(settings.agentTypeID);
  // The pose must be set before Build, which uses it to bring the sources into the data's space.
  data->set_position(position);
  data->set_rotation(rotation);
  if (!Build(*data, settings, sources, localBounds)) return nullptr;
  return data;
}

bool NavMeshBuilder::UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                       const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds) {
  ENGINE_ASSERT_MAIN_THREAD();
  return Build(data, settings, sources, localBounds);
}

std::shared_ptr<AsyncOperation> NavMeshBuilder::UpdateNavMeshDataAsync(const std::shared_ptr<NavMeshData>& data,
                                                                       const NavMeshBuildSettings& settings,
                                                                       const std::vector<NavMeshBuildSource>& sources,
                                                                       const Bounds& localBounds) {
  ENGINE_ASSERT_MAIN_THREAD();
  // Checked before any geometry is collected; the caller gets null instead of an operation that
  // could not succeed.
  if (!data || data->IsDestroyed() || Refused(settings, localBounds)) return nullptr;
  NavGeometry geometry =
      NavTileBuilder::Collect(settings, sources, localBounds, WorldToData(*data));
  // Geometry and cuts are gathered here on the main thread and handed over, so the posted job is
  // not given the source list.
  return NavWorker::Post(data, settings, std::move(geometry), localBounds, NavMeshObstacle::Cuts(*data));
}

}  // namespace engine
