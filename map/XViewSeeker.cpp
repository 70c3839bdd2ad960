/*
 * Turns a camera's view test into callbacks for entering, leaving and staying. Update tests the
 * seeker's own position, compares the result with the remembered flag and raises the change
 * callback before the running one. The flag is written first, so a callback reading it sees the
 * new state.
 */
#include "map/XViewSeeker.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

void XViewSeeker::SetSeeker(engine::Camera* regCamera, float distance) {
  targetCamera = regCamera;
  mMaxDistance = distance;
}

// Leaves its intermediate results in members, so testing another point overwrites them; the
// visible flag is untouched.
bool XViewSeeker::IsInView(engine::Vector3 worldPos) {
  const engine::Camera* cam = targetCamera.Get();
  const engine::Transform* camTrans = cam ? cam->transform() : nullptr;
  const engine::Transform* own = transform();
  if (!camTrans || !own) return false;
  const engine::Vector3 viewport = cam->WorldToViewportPoint(worldPos);
  mViewPos = {viewport.x, viewport.y};
  mDirVector = (worldPos - camTrans->position()).normalized();
  // Positive only ahead of the camera plane; the viewport range alone could also admit a point
  // behind the camera.
  mDotValue = engine::Vector3::Dot(mDirVector, camTrans->forward());
  // The distance is the seeker's own, whatever point is tested.
  mDisValue = engine::Vector3::Distance(camTrans->position(), own->position());
  const auto inside = [](float c) { return c >= -0.1f && c <= 1.1f; };
  return mDotValue > 0 && inside(mViewPos.x) && inside(mViewPos.y) && mDisValue < mMaxDistance;
}

void XViewSeeker::Update() {
  const engine::Camera* cam = targetCamera.Get();
  const engine::Transform* own = transform();
  // Without an active camera the state is frozen: not even the leaving callback is raised.
  if (!cam || !cam->gameObject() || !cam->gameObject()->activeInHierarchy() || !own) return;
  // A callback may destroy the seeker or replace its callbacks: hold both across each call.
  auto self = shared_from_this();
  if (IsInView(own->position())) {
    if (!mIsVisible) {
      mIsVisible = true;
      if (auto call = onBecameVisible) (*call)(true);
      if (IsDestroyed()) return;
    }
    if (auto call = onRunVisible) (*call)();
  } else {
    if (mIsVisible) {
      mIsVisible = false;
      if (auto call = onBecameVisible) (*call)(false);
      if (IsDestroyed()) return;
    }
    if (auto call = onRunInVisible) (*call)();
  }
}

std::shared_ptr<engine::Component> XViewSeeker::Clone() const {
  // Callbacks and the visible flag are not copied.
  auto copy = std::make_shared<XViewSeeker>();
  copy->targetCamera = targetCamera;
  copy->mMaxDistance = mMaxDistance;
  copy->set_enabled(enabled());
  return copy;
}

void XViewSeeker::RemapReferences(const engine::ObjectRemap& map) { targetCamera = map.Remap(targetCamera); }
