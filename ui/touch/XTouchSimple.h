#pragma once
// XTouchSimple: a free-look camera for viewing scenes. It sits on a camera object next to an
// XTouchKit: one-finger pans move the camera so the ground point under the finger stays under it
// (or rotate it about the axis of a held Z, X or C key), pinches and the mouse wheel move it
// along its view. It needs both companions on its object; without one it does nothing and logs
// one error. Main thread only.

#include <memory>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "ui/touch/XTouchKit.h"

class XTouchSimple : public engine::MonoBehaviour {
 public:
  static constexpr const char* TouchTag = "XTouchSimple";

  float moveDelta = 1;
  float pinchDelta = 5;
  float rotateDelta = 1;
  bool isHoldKeyCodeX = false;
  bool isHoldKeyCodeY = false;
  bool isHoldKeyCodeZ = false;

  // The companions on this object, found on first use.
  engine::Camera* workCamera();
  XTouchKit* xToucher();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnPan(const XTouchGesture& gesture);
  void OnPinch(const XTouchGesture& gesture);
  void Subscribe(TKGestureEvent& event, void (XTouchSimple::*handler)(const XTouchGesture&));
  // Logs the missing companion once; false when one is missing.
  bool HasCompanions();

  engine::Ref<engine::Camera> _workCamera;
  engine::Ref<XTouchKit> _xToucher;
  bool mMissingLogged = false;
};
