/*
 * Places a HUD object over a target each time UpdateHudPosition runs, and copies the settings of
 * both HUD components. The target's point is built in world space first, then takes one of three
 * ways: straight to the object, through a perspective HUD camera, or through an orthographic one.
 * The straight and orthographic ways remember the last point they used and skip tiny changes; the
 * perspective way writes the position on every call.
 */
#include "map/XHudFollow.h"

#include <cmath>

#include "engine/Collider.h"
#include "engine/Transform.h"
#include "foundation/XMath.h"

namespace {

// A box or capsule collider of exactly that class lifts the point to its top; a class derived
// from either is not fitted.
bool FitToCollider(engine::GameObject* target, engine::Vector3& point) {
  auto* collider = target->GetComponent<engine::Collider>();
  if (!collider) return false;
  engine::Vector3 local;
  if (collider->IsExactly<engine::BoxCollider>()) {
    auto* box = static_cast<engine::BoxCollider*>(collider);
    // The top is computed in the collider's local space: centre y 1 and size y 2 give a local y of
    // 2. TransformPoint then takes it into the world with the target's transform.
    local = box->center() + engine::Vector3::up() * (box->size().y * 0.5f);
  } else if (collider->IsExactly<engine::CapsuleCollider>()) {
    auto* capsule = static_cast<engine::CapsuleCollider*>(collider);
    local = capsule->center() + engine::Vector3::up() * (capsule->height() * 0.5f);
  } else {
    return false;
  }
  point = target->transform()->TransformPoint(local);
  return true;
}

}  // namespace

void XHudFollow::UpdateHudPosition() {
  engine::GameObject* t = target.Get();
  engine::Camera* targetCam = targetCamera.Get();
  engine::Camera* hudCam = hudCamera.Get();
  if (!t || !targetCam || !hudCam) return;

  hudWorldPosition = t->transform()->position();
  // The result is not needed: when nothing fits, the point is left at the target's position.
  if (isFitTargetCollider) FitToCollider(t, hudWorldPosition);
  hudWorldPosition += hudWorldOffset;

  engine::Transform* self = transform();
  if (!isFollowOnScreen) {
    // Compared with the last point applied, not with the last frame's, so slow movement adds up:
    // at 0.002 a frame the object moves on the second frame.
    if (engine::Vector3::Distance(hudWorldPosition, hudLastWorldPosition) > 0.003f) {
      hudLastWorldPosition = hudWorldPosition;
      self->set_position(hudWorldPosition);
    }
    return;
  }
  const engine::Vector3 screen = targetCam->WorldToScreenPoint(hudWorldPosition);
  if (!hudCam->orthographic()) {
    // From here hudWorldPosition is a point in the HUD camera's world and no longer the target's.
    hudWorldPosition = hudCam->ScreenToWorldPoint(screen);
    const engine::Vector3 camPos = hudCam->transform()->position();
    // Follows the line through the HUD camera and the point to the plane z = 0. A camera at (0, 0,
    // -10) and a point at (1, 0, -5) meet it at (2, 0, 0).
    self->set_position(XMath::CalPlaneLineIntersectPoint({0, 0, 1}, engine::Vector3::zero(),
                                                         camPos - hudWorldPosition, hudWorldPosition));
    return;
  }
  if (engine::Vector3::Distance(screen, hudLastLocalPosition) <= 0.003f) return;
  // Despite its name, this field holds a screen point.
  hudLastLocalPosition = screen;
  self->set_position(hudCam->ScreenToWorldPoint(screen));
  const engine::Vector3 local = self->localPosition();
  // The world position has to be set first, because the local coordinates rounded here come from
  // it. Floor rounds downwards for negatives too: (12.7, -3.2) becomes (12, -4).
  self->set_localPosition({std::floor(local.x), std::floor(local.y), 0});
}

std::shared_ptr<engine::Component> XHudFollow::Clone() const {
  // The last positions are not copied, so the copy compares against its own zero start and not
  // against where the original stood.
  auto c = std::make_shared<XHudFollow>();
  c->target = target;
  c->targetCamera = targetCamera;
  c->isFitTargetCollider = isFitTargetCollider;
  c->hudCamera = hudCamera;
  c->hudWorldOffset = hudWorldOffset;
  c->isFollowOnScreen = isFollowOnScreen;
  c->set_enabled(enabled());
  return c;
}

void XHudFollow::RemapReferences(const engine::ObjectRemap& map) {
  target = map.Remap(target);
  targetCamera = map.Remap(targetCamera);
  hudCamera = map.Remap(hudCamera);
}

std::shared_ptr<engine::Component> XHudAnimator::Clone() const {
  auto c = std::make_shared<XHudAnimator>();
  // Curves are values of the component: the copy gets its own.
  auto curve = [](const CurvePtr& from) {
    // A null curve stays null. Sharing the pointer would let a change to one component's curve
    // show in the other.
    return from ? std::make_shared<engine::AnimationCurve>(*from) : CurvePtr{};
  };
  c->moveTime = moveTime;
  c->moveLen = moveLen;
  c->moveCurve = curve(moveCurve);
  c->inflate = inflate;
  c->inflateTime = inflateTime;
  c->inflateCurve = curve(inflateCurve);
  c->deflate = deflate;
  c->deflateTime = deflateTime;
  c->deflateCurve = curve(deflateCurve);
  c->showAlpha = showAlpha;
  c->showAlphaTime = showAlphaTime;
  c->showAlphaCurve = curve(showAlphaCurve);
  c->endAlpha = endAlpha;
  c->endAlphaTime = endAlphaTime;
  c->endAlphaCurve = curve(endAlphaCurve);
  c->bParabola = bParabola;
  c->moveX = moveX;
  c->topX = topX;
  c->topY = topY;
  c->set_enabled(enabled());
  return c;
}
