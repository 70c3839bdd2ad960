/*
 * Turns touch gestures and mouse wheel input into camera movement. Enabling registers a pan and a
 * pinch recognizer with the touch kit under one tag, and disabling removes them by that tag.
 * Between the two, gesture events call the pan and pinch handlers, while the per-frame update
 * handles the wheel and refreshes the axis flags that the pan handler reads to choose between
 * moving and rotating.
 */
#include "ui/touch/XTouchSimple.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XMath.h"

namespace {

bool IsFinite(engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// While the reference is empty, each call repeats the lookup, so a camera added later is still
// found.
engine::Camera* XTouchSimple::workCamera() {
  if (!_workCamera && gameObject()) _workCamera = engine::Ref<engine::Camera>(gameObject()->GetComponent<engine::Camera>());
  return _workCamera.Get();
}

XTouchKit* XTouchSimple::xToucher() {
  if (!_xToucher && gameObject()) _xToucher = engine::Ref<XTouchKit>(gameObject()->GetComponent<XTouchKit>());
  return _xToucher.Get();
}

bool XTouchSimple::HasCompanions() {
  if (workCamera() && xToucher()) return true;
  if (!mMissingLogged) {
    mMissingLogged = true;
    XLog::LogError("XTouchSimple | ", name(), " | needs a camera and an XTouchKit on its object");
  }
  return false;
}

void XTouchSimple::Subscribe(TKGestureEvent& event, void (XTouchSimple::*handler)(const XTouchGesture&)) {
  // The callback looks the component up through this reference at call time and skips the handler
  // if it yields null.
  engine::Ref<XTouchSimple> self(this);
  event.Add(TKGestureAction::Native(
      [self, handler](const std::shared_ptr<XTouchGesture>& gesture) {
        if (XTouchSimple* s = self.Get(); s && handler) (s->*handler)(*gesture);
      },
      this, reinterpret_cast<std::uintptr_t>(&event)));
}

void XTouchSimple::OnEnable() {
  if (!HasCompanions()) return;
  XTouchKit* kit = xToucher();
  auto pan = kit->AddTouch<TKPanRecognizer>(TouchTag);
  Subscribe(pan->gestureRecognizedEvent, &XTouchSimple::OnPan);
  // A null handler makes an action that does nothing when the event fires.
  Subscribe(pan->gestureCompleteEvent, nullptr);
  pan->enabled = true;
  auto pinch = kit->AddTouch<TKPinchRecognizer>(TouchTag);
  Subscribe(pinch->gestureRecognizedEvent, &XTouchSimple::OnPinch);
  Subscribe(pinch->gestureCompleteEvent, nullptr);
  pinch->enabled = true;
}

void XTouchSimple::OnDisable() {
  // Enabling adds new recognizers each time, so leaving the old ones here would make one pan move
  // the camera twice after re-enabling.
  if (XTouchKit* kit = xToucher()) kit->DelTouchTagList(TouchTag);
}

void XTouchSimple::Update() {
  isHoldKeyCodeX = isHoldKeyCodeY = isHoldKeyCodeZ = false;
  // the first held key in this order wins
  if (engine::Input::GetKey(engine::KeyCode::Z))
    isHoldKeyCodeX = true;
  else if (engine::Input::GetKey(engine::KeyCode::X))
    isHoldKeyCodeY = true;
  else if (engine::Input::GetKey(engine::KeyCode::C))
    isHoldKeyCodeZ = true;
  const float wheel = engine::Input::GetAxis("Mouse ScrollWheel");
  if (wheel == 0 || !HasCompanions()) return;
  engine::Transform* t = workCamera()->transform();
  // The step scales with the wheel value: 0.1 with pinchDelta 5 gives -50, a move backward.
  t->Translate(t->forward().normalized() * (-100 * wheel * pinchDelta), engine::Space::World);
}

void XTouchSimple::OnPan(const XTouchGesture& gesture) {
  engine::Camera* camera = workCamera();
  if (!camera) return;
  auto ground = [&](engine::Vector2 p) {
    return XMath::CalcScreenToPlaneYCrossPoint(*camera, static_cast<float>(static_cast<int>(p.x)),
                                               static_cast<float>(static_cast<int>(p.y)));
  };
  const engine::Vector3 p0 = ground(gesture.position_Prev), p1 = ground(gesture.position());
  // a ray parallel to the ground meets it nowhere
  if (!IsFinite(p0) || !IsFinite(p1)) return;
  // Previous minus current moves the camera against the drag: a ground hit going from x = 2 to x =
  // 5 gives -3, which at moveDelta 1 brings the hit back to 2.
  const engine::Vector3 d = p0 - p1;
  const engine::Vector3 r(isHoldKeyCodeX ? d.x : 0, isHoldKeyCodeY ? d.y : 0, isHoldKeyCodeZ ? d.z : 0);
  engine::Transform* t = camera->transform();
  if (r.x != 0 || r.y != 0 || r.z != 0)
    t->Rotate(r * rotateDelta);
  else
    t->Translate(d * moveDelta, engine::Space::World);
}

void XTouchSimple::OnPinch(const XTouchGesture& gesture) {
  engine::Camera* camera = workCamera();
  if (!camera || gesture.pinchDelta == 0) return;
  engine::Transform* t = camera->transform();
  const engine::Vector3 forward = t->forward().normalized();
  // Only the sign of the gesture's delta counts, so each event moves the camera by a fixed
  // pinchDelta, forward when negative.
  t->Translate(forward * (gesture.pinchDelta < 0 ? pinchDelta : -pinchDelta), engine::Space::World);
}
