/*
 * Runs one timed walk and its arrival action from the per-frame callback. SetMapBehav prepares and
 * leaves the behaviour stopped, so EnableMapBehav(true) has to follow it; PlayAttackEff may come
 * before or after, as the two set separate state. Each Update advances the timer and the walk
 * first, and goes on to the effects only if the behaviour is still running.
 */
#include "map/XMapBehav.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "map/XSLGModelMeta.h"
#include "map/XWorldMap.h"

void XMapBehav::SetMapBehav(XMapBehavMode mode, float behavTime, float inMoveSpeed,
                            engine::Vector3 inTargetPos, float inTargetDistanceMin, int32_t inAnimId) {
  active = false;
  set_enabled(false);
  behavMode = mode;
  targetPos = inTargetPos;
  _toPos = inTargetPos;
  targetDistanceMin = inTargetDistanceMin;
  animId = inAnimId;
  behavPastTime = 0;
  moveFactor = 0;
  // totalTime is a divisor in TimerStep, so it must stay above 0.
  totalTime = behavTime > 0 ? behavTime : 0.1f;
  moveSpeed = inMoveSpeed > 0 ? inMoveSpeed : 0.1f;
  isAction = false;
  // The walk is measured from the position at this moment, not from where the unit stands when it
  // is enabled.
  _startPos = transform()->position();
  isMoving = true;
}

void XMapBehav::EnableMapBehav(bool b) {
  if (b) {
    set_enabled(true);
    active = true;
    return;
  }
  active = false;
  set_enabled(false);
  // Being idle, the behaviour would end on its first Update if merely enabled again; it needs a
  // mode from SetMapBehav first.
  behavMode = XMapBehavMode::mapBehavIdle;
}

void XMapBehav::PlayAttackEff(engine::GameObject* firiGo, engine::GameObject* bulletGo) {
  effPastTime = 0;
  fireCnt = 0;
  bulletCnt = 0;
  isUseEffect = true;
  fireEffGo = engine::Ref<engine::GameObject>(firiGo);
  bulletEffGo = engine::Ref<engine::GameObject>(bulletGo);
  if (bulletGo) _bulStartPos = bulletGo->transform()->position();
}

void XMapBehav::Update() {
  if (!active) return;
  const float dt = engine::Time::deltaTime();
  // False can mean the component was destroyed, so no member may be read after it.
  if (!TimerStep(dt)) return;
  if (isUseEffect) EffectStep(dt);
}

void XMapBehav::EndBehav() {
  active = false;
  set_enabled(false);
  behavMode = XMapBehavMode::mapBehavIdle;
}

bool XMapBehav::TimerStep(float dt) {
  if (behavMode == XMapBehavMode::mapBehavIdle) {
    EndBehav();
    return false;
  }
  behavPastTime += dt;
  // The walked share is time times speed: at a speed of 0.5 the unit is halfway after 1 s and
  // there after 2 s. A totalTime of 1 would end the walk halfway.
  moveFactor = behavPastTime * moveSpeed;
  totalFactor = behavPastTime / totalTime;
  if (isMoving) {
    engine::Transform* t = transform();
    // Tested before moving, so arrival is noticed in the frame after the step that came close
    // enough.
    if (engine::Vector3::Distance(t->position(), targetPos) <= targetDistanceMin) {
      isMoving = false;
      auto keep = shared_from_this();  // the model's play may reach anything
      ArrivalAction();
      if (IsDestroyed() || !active) return false;
    } else {
      t->set_position(_startPos + (_toPos - _startPos) * std::clamp(moveFactor, 0.0f, 1.0f));
    }
  }
  // Checked last, so the final frame still moves the unit, but its effects are skipped.
  if (totalFactor >= 1) {
    EndBehav();
    return false;
  }
  return true;
}

void XMapBehav::ArrivalAction() {
  if (isAction) return;
  isAction = true;
  engine::Transform* t = transform();
  // A target closer than about 0.000001 gives no usable direction, so the unit keeps its heading.
  if ((targetPos - t->position()).sqrMagnitude() > 1e-12f) t->LookAt(targetPos);
  if (XSLGModelMeta* model = csModelMeta.Get())
    model->PlayModelAnim(animId, XSLGAnimPlayMode::None, 0, false);
}

bool XMapBehav::EffectStep(float dt) {
  effPastTime += dt;
  auto keep = shared_from_this();
  // The count is also the number of seconds already served: 0 fires past 0.5 s, 1 past 1.5 s. A
  // long frame fires once, and the following frames catch up.
  if (engine::GameObject* fire = fireEffGo.Get(); fire && effPastTime > fireCnt + 0.5f) {
    // Off and on again restarts its effects; their callbacks may take anything with them.
    fire->SetActive(false);
    if (engine::GameObject* again = fireEffGo.Get()) again->SetActive(true);
    if (IsDestroyed() || !active) return false;
    fireCnt += 1;
  }
  if (engine::GameObject* bullet = bulletEffGo.Get(); bullet && effPastTime > bulletCnt + 0.5f) {
    bullet->transform()->set_position(_bulStartPos);
    bulletCnt += 1;
    bullet->SetActive(true);
    if (IsDestroyed() || !active) return false;
    if (engine::GameObject* flying = bulletEffGo.Get())
      flying->transform()->set_position(_bulStartPos +
                                        (_toPos - _bulStartPos) * std::clamp(effPastTime, 0.0f, 1.0f));
  }
  return true;
}

std::shared_ptr<engine::Component> XMapBehav::Clone() const {
  // Progress is left out: a copy of a walking unit has isMoving false and its time at 0, so it
  // does not walk until SetMapBehav is called on it.
  auto c = std::make_shared<XMapBehav>();
  c->active = active;
  c->behavMode = behavMode;
  c->mapWorld = mapWorld;
  c->behavMask = behavMask;
  c->totalTime = totalTime;
  c->moveSpeed = moveSpeed;
  c->targetPos = targetPos;
  c->targetDistanceMin = targetDistanceMin;
  c->animId = animId;
  c->csModelMeta = csModelMeta;
  c->isVisible = isVisible;
  c->set_enabled(enabled());
  return c;
}

void XMapBehav::RemapReferences(const engine::ObjectRemap& map) {
  mapWorld = map.Remap(mapWorld);
  csModelMeta = map.Remap(csModelMeta);
}
