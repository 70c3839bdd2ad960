/*
 * Moves the map camera after a followed object and projects its view onto the ground for the
 * scripts. Following runs before the view step, so a move made this frame is also measured this
 * frame. The two steps share the last camera position: resetting it to zero makes the view step
 * see a change. While the script call runs, mapUpdating keeps a nested view step from starting.
 */
#include "map/XWorldMap.h"

#include <algorithm>

#include "core/XFrameRate.h"
#include "core/script/XLuaCallUtil.h"
#include "foundation/XMath.h"

namespace {

using engine::Vector3;

// The viewport points of corners 0 to 3.
constexpr std::array<Vector3, 4> kViewportCorners{Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0),
                                                  Vector3(0, 0, 0)};

// Where the line from p along the normalised direction d meets the ground.
Vector3 Ground(Vector3 p, Vector3 d) { return p - d * (p.y / d.y); }

// Clears the flag when the script call ends, by return or by a script error.
struct UpdatingScope {
  // Refers to the component's own member, so the component must outlive the scope.
  bool& flag;
  explicit UpdatingScope(bool& f) : flag(f) { flag = true; }
  ~UpdatingScope() { flag = false; }
};

}  // namespace

void XWorldMap::SetCameraPosition(float x, float y, float z) {
  // The map counts as inactive while the camera is moved; its former state is put back at the end.
  const bool active = isMapActive;
  isMapActive = false;
  if (engine::Camera* cam = mapCamera.Get())
    if (engine::Transform* t = cam->transform()) t->set_position({x, y, z});
  mMapCameraLastPosition = Vector3::zero();
  isMapActive = active;
}

void XWorldMap::SetMapCamFollow(bool bFollow, engine::Transform* trans, bool bForce) {
  if (bFollow) {
    camFollowTrans = trans;
    return;
  }
  // Without an object given, only bForce ends the following.
  if (bForce || (trans && camFollowTrans.Get() == trans)) camFollowTrans.Reset();
}

bool XWorldMap::IsWorldLineInCamCircle(Vector3 beginPos, Vector3 endPos) const {
  return XMath::IsLineCrossCircle(beginPos, endPos, mapViewCenter, mMapViewCircleRadius);
}

void XWorldMap::Update() {
  FollowStep();
  ViewStep();
}

void XWorldMap::FollowStep() {
  engine::Camera* cam = mapCamera.Get();
  engine::Transform* follow = camFollowTrans.Get();
  if (isMapActive && cam && cam->isActiveAndEnabled() && follow) {
    engine::Transform* camTrans = cam->transform();
    // A camera that does not look down has no ground point to move over.
    if (!camTrans || !(camTrans->forward().normalized().y < 0)) return;
    XFrameRate::RaiserFrameRate();
    const Vector3 to = XMath::CalcPlanePosToCamPos(*follow, *camTrans);
    // Measured before the camera is moved, since afterwards the distance would be gone.
    mapCamMoveDelta = Vector3::Distance(camTrans->position(), to);
    camTrans->set_position(to);
  } else if (mapCamMoveDelta != 0) {
    // Runs once after following ends. Resetting the last position lets the view step call the
    // scripts again with a delta of 0, even if the camera now stands still.
    mapCamMoveDelta = 0;
    mMapCameraLastPosition = Vector3::zero();
  }
}

void XWorldMap::ViewStep() {
  engine::Camera* cam = mapCamera.Get();
  if (!isMapActive || mapUpdating || !cam || !cam->isActiveAndEnabled()) return;
  engine::Transform* camTrans = cam->transform();
  if (!camTrans) return;
  const Vector3 p = camTrans->position();
  // Only the position is compared: a turn or zoom on the spot needs isMapForceUpdate to be picked
  // up.
  if (!isMapForceUpdate && p == mMapCameraLastPosition) return;

  // Every ray must point down before anything of the last view is replaced.
  const Vector3 forward = camTrans->forward().normalized();
  std::array<Vector3, 4> dirs;
  for (std::size_t i = 0; i < 4; ++i) dirs[i] = cam->ViewportPointToRay(kViewportCorners[i]).direction.normalized();
  // Written as !(y < 0) so that NaN is refused along with level and rising rays.
  if (!(forward.y < 0) || std::any_of(dirs.begin(), dirs.end(), [](Vector3 d) { return !(d.y < 0); })) return;

  mMapCameraLastPosition = p;
  // For p = (0, 10, 0) and a direction of (0, -0.8, 0.6), p.y / d.y is -12.5 and the ground point
  // is (0, 0, 7.5).
  mapViewCenter = Ground(p, forward);
  // All corners are cast from the camera position, not from each ray's own origin. That fits a
  // perspective camera; the parallel rays of an orthographic one give four equal points.
  for (std::size_t i = 0; i < 4; ++i) mCamViewCorners[i] = Ground(p, dirs[i]);

  const Corners& c = mCamViewCorners;
  mCamViewDirBottomTop = c[3] - c[0];
  mCamViewDirRightLeft = c[1] - c[0];
  const Vector3 b = mCamViewDirBottomTop.normalized(), r = mCamViewDirRightLeft.normalized();
  const float g = static_cast<float>(gridUnit);
  // b runs from corner 0 to corner 3 and r from corner 0 to corner 1, so the signs push each
  // corner outwards. With g = 10, b = (0, 0, -1) and r = (1, 0, 0), a corner 0 at (-20, 0, 40)
  // moves to (-30, 0, 50).
  mCamViewCornersFixed = {c[0] - g * b - g * r, c[1] - g * b + g * r, c[2] + g * b + g * r, c[3] + g * b - g * r};

  const bool extra = mapViewExtraSize != engine::Vector2Int(0, 0);
  const Corners& w = mCamViewCornersFixed;
  if (extra) {
    const float ex = static_cast<float>(mapViewExtraSize.x), ey = static_cast<float>(mapViewExtraSize.y);
    mMapViewCorners = {w[0] - ey * b - ex * r, w[1] - ey * b + ex * r, w[2] + ey * b + ex * r,
                       w[3] + ey * b - ex * r};
  } else {
    mMapViewCorners = w;
  }
  // Corners 0 and 1 are the far pair of a camera tilted down; the larger distance makes the
  // radius.
  mMapViewCircleRadius = std::max(Vector3::Distance(mapViewCenter, mMapViewCorners[0]),
                                  Vector3::Distance(mapViewCenter, mMapViewCorners[1]));
  if (extra) {
    mMapViewLockCenter = mapViewCenter;
    mMapViewLockRadius = static_cast<float>(std::min(mapViewExtraSize.x, mapViewExtraSize.y));
  } else if (mIsMapViewLock) {
    mMapViewLockCenter = Vector3::zero();
    mIsMapViewLock = false;
  }

  // Cleared before the call, so an update the script asks for during it survives until the next
  // frame.
  isMapForceUpdate = false;
  // The script may destroy this component: hold it until the flag is cleared.
  auto self = weak_from_this().lock();
  const Corners& v = mMapViewCorners;
  // Declared after self and therefore destroyed first: the flag is cleared while self still holds
  // the component.
  UpdatingScope updating(mapUpdating);
  XLuaCallUtil::CallFunction(false, onMapViewUpdate, mapViewCenter.x, mapViewCenter.z, mMapViewCircleRadius,
                             mapCamMoveDelta, v[0].x, v[0].z, v[1].x, v[1].z, v[3].x, v[3].z);
}

void XWorldMap::OnDestroy() {
  // Release needs the pointer, so it comes before the reset.
  if (onMapViewUpdate) onMapViewUpdate->Release();
  onMapViewUpdate.reset();
}

std::shared_ptr<engine::Component> XWorldMap::Clone() const {
  auto copy = std::make_shared<XWorldMap>();
  copy->mapCamera = mapCamera;
  copy->mapSize = mapSize;
  copy->mapViewExtraSize = mapViewExtraSize;
  copy->gridUnit = gridUnit;
  copy->tileUnit = tileUnit;
  copy->tileRadius = tileRadius;
  copy->decoTrunkSize = decoTrunkSize;
  copy->decoGroupSize = decoGroupSize;
  copy->isMapActive = isMapActive;
  return copy;
}

void XWorldMap::RemapReferences(const engine::ObjectRemap& map) { mapCamera = map.Remap(mapCamera); }
