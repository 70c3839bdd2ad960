#pragma once
// XTralvoDollyCart: moves its object along a camera path: at a constant speed, or towards a
// target position at a speed or in a fixed time through an ease. Positions are in the cart's
// path unit. Runs in the late frame step, on the main thread.

#include "engine/CameraPath.h"
#include "engine/Ease.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XTralvoDollyCart : public engine::MonoBehaviour {
 public:
  enum class XDollyMoveType { MoveBySpeed = 0, MoveByTime = 1 };

  engine::Ref<engine::CameraPath> dollyPath;
  engine::PathPositionUnits dollyPosUnits = engine::PathPositionUnits::Distance;
  float dollyMoveNearMin = 0.01f;
  float dollyMoveToPos = 0;
  float dollyMoveAutoSpeed = 0;
  XDollyMoveType dollyMoveType = XDollyMoveType::MoveBySpeed;
  float dollyMoveSpeed = 1;
  float dollyMoveDuration = 2;
  engine::Ease dollyMoveEase = engine::Ease::OutQuad;

  float dollyPosition() const { return _dollyPosition; }
  bool dollyMoving() const { return _dollyMoving; }
  float dollyMoveDir() const { return _dollyMoveDir; }
  float dollyMoveRange() const { return _dollyMoveRange; }
  float dollyMovePastTime() const { return _dollyMovePastTime; }
  float dollyMoveBegin() const { return _dollyMoveBegin; }
  bool awakeInit() const { return _awakeInit; }

  // Standardises the position on the path and puts the object there, facing along the path.
  void SetDollyCartPosition(float distanceAlongPath);
  // Starts a move to dollyMoveToPos (cut to the path's end).
  void DollyCartMove();
  // Places the cart at its position once until it is next disabled.
  void AwakeInit();

 protected:
  void OnEnable() override { AwakeInit(); }
  void OnDisable() override { _awakeInit = false; }
  void LateUpdate() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override { dollyPath = map.Remap(dollyPath); }

 private:
  void EndMove();
  // How far the cart still has to go in its direction to reach the target.
  float RemainingAlongDir(const engine::CameraPath& path) const;

  float _dollyPosition = 0;
  bool _dollyMoving = false;
  float _dollyMoveDir = 1;
  float _dollyMoveRange = 0;
  float _dollyMovePastTime = 0;
  float _dollyMoveBegin = 0;
  bool _awakeInit = false;
};
