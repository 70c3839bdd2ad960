/*
 * Decides, step by step, which box each running obstacle cuts, and rebuilds only the navigation
 * tiles whose cuts changed. StepAll compares each obstacle's wanted footprint with the one it last
 * carved and queues both when they differ; EngineRunningChanged queues the old one when an
 * obstacle starts or stops. Recarve then drains that world-space queue, moving each footprint into
 * the space of every data it visits. The list of running obstacles and the queue are shared by all
 * obstacles through State.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"

namespace engine {
namespace {

struct CarveState {
  std::vector<NavMeshObstacle*> running;
  std::vector<NavMeshObstacle::Footprint> dirty;  // footprints cut or uncut since the last step
};

CarveState& State() {
  static CarveState state;
  return state;
}

// The xz box around a footprint.
void Extent(const NavMeshObstacle::Footprint& f, Vector3& lo, Vector3& hi) {
  const Vector3 ax = f.rotation * Vector3{f.halfExtents.x, 0, 0};
  const Vector3 az = f.rotation * Vector3{0, 0, f.halfExtents.z};
  const Vector3 ay = f.rotation * Vector3{0, f.halfExtents.y, 0};
  // Summing the absolute parts of the three rotated half axes bounds the box at any tilt: half
  // extents of 1 turned 45 degrees about y reach 0.707 + 0.707 = 1.414 along x.
  const Vector3 r{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                  std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
  lo = f.center - r;
  hi = f.center + r;
}

// The half extents pass through unchanged because the data's pose is only a position and a
// rotation.
NavCut IntoData(const NavMeshObstacle::Footprint& f, const NavMeshData& data) {
  const Quaternion inverse = Quaternion::Inverse(data.rotation());
  return {inverse * (f.center - data.position()), f.halfExtents, inverse * f.rotation};
}

// Rebuilds, in every added data that kept its triangles, the tiles under the changed footprints.
void Recarve(const std::vector<NavMeshObstacle::Footprint>& dirty) {
  std::set<NavMeshData*> seen;
  for (auto& inst : NavSystem::Get().instances) {
    NavMeshData& data = *inst->data;
    // Several instances can share one data, whose tiles need rebuilding just once.
    if (!seen.insert(&data).second || data.IsDestroyed() || !data.geometry() || !data.tiles()) continue;
    const Bounds box = data.sourceBounds();
    NavBuildExtras extras;
    for (const auto& f : dirty) {
      const NavCut c = IntoData(f, data);
      Vector3 lo, hi;
      Extent({c.center, c.halfExtents, c.rotation}, lo, hi);
      for (auto t : NavTileBuilder::TilesTouching(data.buildSettings(), box, lo, hi))
        if (std::find(extras.onlyTiles.begin(), extras.onlyTiles.end(), t) == extras.onlyTiles.end())
          extras.onlyTiles.push_back(t);
    }
    // This skip matters: an empty tile list would tell BuildTiles to build the whole grid.
    if (extras.onlyTiles.empty()) continue;
    // The kept triangles are uncut, so a rebuilt tile needs every current cut, not just the
    // changed ones.
    extras.cuts = NavMeshObstacle::Cuts(data);
    std::string error;
    auto rebuilt = NavTileBuilder::BuildTiles(data.buildSettings(), *data.geometry(), box, &error, &extras);
    if (!rebuilt) {
      Debug::LogError("Navigation mesh carving failed: " + error);
      continue;
    }
    // The old tiles but the rebuilt ones, then those.
    auto merged = std::make_shared<NavTileSet>(*data.tiles());
    // Erasing by the requested tiles, not the returned ones, also drops a tile that the cuts left
    // empty and the build therefore omitted.
    std::erase_if(merged->tiles, [&](const NavTileSet::Tile& t) {
      return std::find(extras.onlyTiles.begin(), extras.onlyTiles.end(), std::pair{t.x, t.y}) != extras.onlyTiles.end();
    });
    for (auto& t : rebuilt->tiles) merged->tiles.push_back(std::move(t));
    merged->polygonCount = 0;
    for (const auto& t : merged->tiles) {
      int polys = 0;
      std::memcpy(&polys, t.data.data() + 24, sizeof polys);  // the tile header's polygon count
      merged->polygonCount += polys;
    }
    const NavMeshBuildSettings settings = data.buildSettings();
    // Handing the same triangles and settings back keeps the data ready for the next carve.
    data.SetTiles(std::move(merged), box, data.agentTypeID(), data.geometry(), &settings);
  }
}

}  // namespace

NavMeshObstacle::~NavMeshObstacle() { std::erase(State().running, this); }

NavMeshObstacle::Footprint NavMeshObstacle::Current() const {
  const Transform* t = transform();
  const Vector3 scale = t->lossyScale();
  return {t->TransformPoint(center),
          Vector3{std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z)} * 0.5f,
          t->rotation()};
}

void NavMeshObstacle::EngineRunningChanged(bool running) {
  CarveState& s = State();
  std::erase(s.running, this);
  // The queued footprint makes the next StepAll rebuild its tiles without this cut, since mCarved
  // is empty by then.
  if (mCarved) s.dirty.push_back(*mCarved);
  mCarved.reset();
  mStill = 0;
  mTracked = false;
  if (running) s.running.push_back(this);
}

std::vector<NavCut> NavMeshObstacle::Cuts(const NavMeshData& data) {
  std::vector<NavCut> out;
  for (const NavMeshObstacle* o : State().running)
    if (o->mCarved) out.push_back(IntoData(*o->mCarved, data));
  return out;
}

void NavMeshObstacle::StepAll(float dt) {
  CarveState& s = State();
  for (NavMeshObstacle* o : s.running) {
    const Footprint now = o->Current();
    if (!o->mTracked || (now.center - o->mLastPosition).sqrMagnitude() > 1e-8f) {
      o->mStill = 0;
      o->mTracked = true;
    } else {
      o->mStill += dt;
    }
    o->mLastPosition = now.center;
    std::optional<Footprint> want;
    if (o->carving) {
      if (o->carveOnlyStationary) {
        // An existing cut is kept as it is, so standing still causes no further rebuilds. With
        // steps of 0.2 s and a 0.5 s wait, mStill runs 0, 0.2, 0.4, 0.6 and the cut comes on the
        // fourth step.
        if (o->mStill >= o->carvingTimeToStationary) want = o->mCarved ? o->mCarved : now;
      } else {
        // Distance is measured from the last carve, so slow drift adds up: at a threshold of 0.1,
        // two moves of 0.06 the same way trigger on the second. The rotation limit is a turn of
        // about 1.6 degrees.
        const bool far = !o->mCarved || Vector3::Distance(o->mCarved->center, now.center) > o->carvingMoveThreshold ||
                         Quaternion::Dot(o->mCarved->rotation, now.rotation) < 0.9999f ||
                         !(o->mCarved->halfExtents == now.halfExtents);
        want = far ? now : o->mCarved;
      }
    }
    const bool same = want.has_value() == o->mCarved.has_value() &&
                      (!want || (want->center == o->mCarved->center && want->halfExtents == o->mCarved->halfExtents &&
                                 want->rotation == o->mCarved->rotation));
    if (same) continue;
    if (o->mCarved) s.dirty.push_back(*o->mCarved);
    if (want) s.dirty.push_back(*want);
    o->mCarved = want;
  }
  if (s.dirty.empty()) return;
  const auto dirty = std::move(s.dirty);
  s.dirty.clear();
  Recarve(dirty);
}

// Carve state is not copied, so the clone starts without a cut.
std::shared_ptr<Component> NavMeshObstacle::Clone() const {
  auto c = std::make_shared<NavMeshObstacle>();
  c->center = center;
  c->size = size;
  c->carving = carving;
  c->carveOnlyStationary = carveOnlyStationary;
  c->carvingMoveThreshold = carvingMoveThreshold;
  c->carvingTimeToStationary = carvingTimeToStationary;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
