#pragma once
// A navigation obstacle: a box (center and size in its object's space) that, with carving on,
// cuts its footprint (grown by the agents' radius) out of the navigation data it stands on.
// Carving rebuilds the tiles under the old and the new footprint from the triangles the data
// was last built from, in the navigation step. A moving obstacle re-carves once it has moved
// more than carvingMoveThreshold from where it last carved; with carveOnlyStationary it carves
// only after standing still for carvingTimeToStationary seconds and cuts nothing while it
// moves. Carving applies to data at the data's own pose (posed instances keep their tiles).

#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "engine/nav/NavMeshBuild.h"

namespace engine {

class NavMeshData;

class NavMeshObstacle : public Behaviour {
 public:
  ~NavMeshObstacle() override;

  Vector3 center;
  Vector3 size{1, 1, 1};
  bool carving = false;
  bool carveOnlyStationary = true;
  float carvingMoveThreshold = 0.1f;
  float carvingTimeToStationary = 0.5f;

  // The footprint cut now (none while not carving).
  struct Footprint {
    Vector3 center, halfExtents;
    Quaternion rotation;
  };
  const std::optional<Footprint>& carved() const { return mCarved; }

  // The navigation step: updates every running obstacle's cut and rebuilds the tiles under the
  // cuts that changed.
  static void StepAll(float dt);
  // The cuts of every carving obstacle, in the data's own space (what a build of it takes).
  static std::vector<NavCut> Cuts(const NavMeshData& data);

 protected:
  void EngineRunningChanged(bool running) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  Footprint Current() const;
  std::optional<Footprint> mCarved;
  Vector3 mLastPosition;
  float mStill = 0;
  bool mTracked = false;
};

}  // namespace engine
