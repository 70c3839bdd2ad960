#include "map/XTralvoDollyCart.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void XTralvoDollyCart::SetDollyCartPosition(float distanceAlongPath) {
  const engine::CameraPath* path = dollyPath.Get();
  if (!path) return;
  _dollyPosition = path->StandardizeUnit(distanceAlongPath, dollyPosUnits);
  transform()->SetPositionAndRotation(path->EvaluatePositionAtUnit(_dollyPosition, dollyPosUnits),
                                      path->EvaluateOrientationAtUnit(_dollyPosition, dollyPosUnits));
}

void XTralvoDollyCart::AwakeInit() {
  if (_awakeInit) return;
  _awakeInit = true;
  SetDollyCartPosition(_dollyPosition);
}

void XTralvoDollyCart::DollyCartMove() {
  const engine::CameraPath* path = dollyPath.Get();
  if (!path) return;
  const float length = path->MaxUnit(dollyPosUnits);
  dollyMoveToPos = std::min(dollyMoveToPos, length);
  const float gap = std::fabs(dollyMoveToPos - _dollyPosition);
  if (gap <= dollyMoveNearMin) return;
  _dollyMoveDir = dollyMoveToPos < _dollyPosition ? -1.0f : 1.0f;
  // The other way round is shorter only on a loop; an open path ends, and a cart sent away from
  // its target there would never arrive.
  const bool reversed = path->looped() && gap > length * 0.5f;
  if (reversed) _dollyMoveDir = -_dollyMoveDir;
  switch (dollyMoveType) {
    case XDollyMoveType::MoveByTime:
      // Eases over the way the cart actually goes, so the last step lands on the target.
      _dollyMoveRange = reversed ? length - gap : gap;
      _dollyMovePastTime = 0;
      _dollyMoveBegin = _dollyPosition;
      _dollyMoving = true;
      break;
    case XDollyMoveType::MoveBySpeed:
      _dollyMoving = true;
      break;
  }
}

void XTralvoDollyCart::EndMove() {
  _dollyMoving = false;
  _dollyPosition = dollyMoveToPos;
  _dollyMoveRange = 0;
  _dollyMovePastTime = 0;
  _dollyMoveBegin = 0;
}

float XTralvoDollyCart::RemainingAlongDir(const engine::CameraPath& path) const {
  float remaining = (dollyMoveToPos - _dollyPosition) * _dollyMoveDir;
  if (path.looped() && remaining < 0) remaining += path.MaxUnit(dollyPosUnits);
  return std::max(remaining, 0.0f);
}

void XTralvoDollyCart::LateUpdate() {
  const engine::CameraPath* path = dollyPath.Get();
  if (!path) return;
  const float dt = engine::Time::deltaTime();
  if (dollyMoveAutoSpeed > 0) return SetDollyCartPosition(_dollyPosition + dollyMoveAutoSpeed * _dollyMoveDir * dt);
  if (!_dollyMoving) return;
  if (std::fabs(dollyMoveToPos - _dollyPosition) <= dollyMoveNearMin) return EndMove();
  switch (dollyMoveType) {
    case XDollyMoveType::MoveBySpeed:
      // A step never passes the target: one that would stops on it, and the next frame ends the
      // move (a step wider than the near window would otherwise jump over it for good).
      SetDollyCartPosition(_dollyPosition + _dollyMoveDir * std::min(dollyMoveSpeed * dt, RemainingAlongDir(*path)));
      break;
    case XDollyMoveType::MoveByTime: {
      // A duration of 0 or less finishes at once.
      const float p = dollyMoveDuration > 0 ? _dollyMovePastTime / dollyMoveDuration : 1.0f;
      const float v = _dollyMoveRange * engine::EaseValue(dollyMoveEase, std::min(p, 1.0f));
      _dollyMovePastTime += dt;
      SetDollyCartPosition(_dollyMoveBegin + _dollyMoveDir * v);
      if (p >= 1) EndMove();
      break;
    }
  }
}

std::shared_ptr<engine::Component> XTralvoDollyCart::Clone() const {
  auto copy = std::make_shared<XTralvoDollyCart>();
  copy->dollyPath = dollyPath;
  copy->dollyPosUnits = dollyPosUnits;
  copy->dollyMoveNearMin = dollyMoveNearMin;
  copy->dollyMoveToPos = dollyMoveToPos;
  copy->dollyMoveAutoSpeed = dollyMoveAutoSpeed;
  copy->dollyMoveType = dollyMoveType;
  copy->dollyMoveSpeed = dollyMoveSpeed;
  copy->dollyMoveDuration = dollyMoveDuration;
  copy->dollyMoveEase = dollyMoveEase;
  copy->_dollyPosition = _dollyPosition;
  return copy;
}
