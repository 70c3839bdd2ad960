#pragma once
// XWorldMap: the component on the world-map scene that owns the map camera. Each frame (in
// Update) it first moves the camera so that its forward ray meets the ground under a followed
// object, then, when the camera moved or an update was asked for, works out the part of the
// ground plane y = 0 the camera sees and tells the scripts through onMapViewUpdate with ten
// numbers: centre x, z, circle radius, move delta, then corners 0, 1 and 3 of the seen area
// (x, z each).
//
// Corners: 0 the ground point of viewport (0, 1) (far left for a camera tilted down), 1 of
// (1, 1), 2 of (1, 0), 3 of (0, 0). The seen area is those corners widened by gridUnit and then
// by mapViewExtraSize (x sideways, y along the depth).
//
// A forward or corner ray that does not point down has no ground point: the last view is kept
// and no call is made. Main thread only; nothing is allocated per frame.

#include <array>
#include <cstdint>

#include "core/script/ScriptState.h"
#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/Vector2Int.h"

class XWorldMap : public engine::MonoBehaviour {
 public:
  using Corners = std::array<engine::Vector3, 4>;

  script::LuaFunctionPtr onMapViewUpdate;
  engine::Ref<engine::Camera> mapCamera;
  engine::Vector2Int mapSize{1200, 1200};
  engine::Vector2Int mapViewExtraSize;
  int32_t gridUnit = 10;
  int32_t tileUnit = 100;
  int32_t tileRadius = 1;
  int32_t decoTrunkSize = 10;
  int32_t decoGroupSize = 3;
  bool isMapActive = false;
  bool isMapForceUpdate = false;
  engine::Ref<engine::Transform> camFollowTrans;
  float mapCamMoveDelta = 0;
  engine::Vector3 mapViewCenter;
  engine::Vector2Int gridPosNow;
  engine::Vector2Int tilePosNow;
  bool mapUpdating = false;

  // Places the map camera and makes the next frame recompute the view.
  void SetCameraPosition(float x, float y, float z);
  // Follows trans; with bFollow false stops following when forced or when trans is the one
  // followed (a request to stop following another object is ignored).
  void SetMapCamFollow(bool bFollow, engine::Transform* trans, bool bForce);
  // Whether (worldPos.x, worldY, worldPos.z) lies in the seen area: the convex quadrilateral of
  // its four corners, borders included. While the corners coincide (before the first view, or
  // for an orthographic camera) every point lies in it.
  bool IsWorldPosInCamView(engine::Vector3 worldPos, float worldY) const {
    // The seen area of a tilted perspective camera is a trapezoid, so all four edges count; a
    // point is inside when it lies on the same side of each edge (or on an edge). Inline and
    // unrolled: a thousand marches ask every frame.
    worldPos.y = worldY;
    const Corners& c = mMapViewCorners;
    // the cross product of the edge a->b with a->worldPos on the ground plane (x, z)
    const auto side = [&worldPos](const engine::Vector3& a, const engine::Vector3& b) {
      return (b.x - a.x) * (worldPos.z - a.z) - (b.z - a.z) * (worldPos.x - a.x);
    };
    const float s0 = side(c[0], c[1]), s1 = side(c[1], c[2]), s2 = side(c[2], c[3]), s3 = side(c[3], c[0]);
    const bool anyLeft = (s0 > 0) | (s1 > 0) | (s2 > 0) | (s3 > 0);
    const bool anyRight = (s0 < 0) | (s1 < 0) | (s2 < 0) | (s3 < 0);
    return !(anyLeft && anyRight);
  }
  // Whether the segment comes within the view circle's radius of its centre.
  bool IsWorldLineInCamCircle(engine::Vector3 beginPos, engine::Vector3 endPos) const;

  // The view as last computed.
  const Corners& camViewCorners() const { return mCamViewCorners; }
  const Corners& camViewCornersFixed() const { return mCamViewCornersFixed; }
  const Corners& mapViewCorners() const { return mMapViewCorners; }
  float mapViewCircleRadius() const { return mMapViewCircleRadius; }

 protected:
  void Update() override;
  void OnDestroy() override;
  // A copy takes the stored settings; the view, the script function and following start afresh.
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  void FollowStep();
  void ViewStep();

  Corners mCamViewCorners{};
  Corners mCamViewCornersFixed{};
  engine::Vector3 mCamViewDirBottomTop;
  engine::Vector3 mCamViewDirRightLeft;
  Corners mMapViewCorners{};
  float mMapViewCircleRadius = 0;
  // The view lock is kept as state only: nothing switches it on, so every view update calls
  // the scripts.
  engine::Vector3 mMapViewLockCenter;
  float mMapViewLockRadius = 0;
  bool mIsMapViewLock = false;
  engine::Vector3 mMapCameraLastPosition;  // zero forces the next update
};
