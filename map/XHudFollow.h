#pragma once
// XHudFollow keeps a HUD object over a target that another camera sees: the target's point
// (raised to the top of its box or capsule collider when asked, plus an offset) goes to the
// target camera's screen and from there into the HUD camera's world, on the plane z = 0 for a
// perspective HUD camera or on whole-number local coordinates for an orthographic one (which
// moves only when the screen point changed by more than 0.003). Without following on screen the
// object simply sits at the point. Runs when enabled and every frame.
//
// XHudAnimator only carries animation settings that the scripts read.

#include <memory>

#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "res/XSceneTimer.h"

class XHudFollow : public XSceneBehaviour {
 public:
  engine::Ref<engine::GameObject> target;
  engine::Ref<engine::Camera> targetCamera;
  bool isFitTargetCollider = true;
  engine::Ref<engine::Camera> hudCamera;
  engine::Vector3 hudWorldPosition;
  engine::Vector3 hudWorldOffset;
  bool isFollowOnScreen = true;
  engine::Vector3 hudLastLocalPosition;
  engine::Vector3 hudLastWorldPosition;

  void UpdateHudPosition();

 protected:
  void OnEnable() override { UpdateHudPosition(); }
  void Update() override { UpdateHudPosition(); }
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};

class XHudAnimator : public engine::MonoBehaviour {
 public:
  using CurvePtr = std::shared_ptr<engine::AnimationCurve>;

  float moveTime = 0;
  float moveLen = 0;
  CurvePtr moveCurve = std::make_shared<engine::AnimationCurve>();
  float inflate = -1;
  float inflateTime = 0;
  CurvePtr inflateCurve = std::make_shared<engine::AnimationCurve>();
  float deflate = -1;
  float deflateTime = 0;
  CurvePtr deflateCurve = std::make_shared<engine::AnimationCurve>();
  float showAlpha = -1;
  float showAlphaTime = 0;
  CurvePtr showAlphaCurve = std::make_shared<engine::AnimationCurve>();
  float endAlpha = -1;
  float endAlphaTime = 0;
  CurvePtr endAlphaCurve = std::make_shared<engine::AnimationCurve>();
  bool bParabola = false;
  float moveX = 0;
  float topX = 0;
  float topY = 0;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};
