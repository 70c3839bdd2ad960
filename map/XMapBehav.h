#pragma once
// XMapBehav: a short timed behaviour of a map unit that the scripts start and forget. The unit
// walks from where it stands towards a target at a fraction of the way per second; on arrival
// (within the arrival distance) it turns to the target and plays a clip on its baked model, once.
// Optionally a muzzle object is restarted and a projectile object is sent off once a second of
// effect time (at 0.5 s, 1.5 s, ...). The behaviour ends when its time is up. Main thread only,
// in the per-frame callback; a callback of the unit (its model, the restarted effects) may
// destroy it, after which nothing more of it is touched.

#include <cstdint>
#include <memory>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XSLGModelMeta;
class XWorldMap;

class XMapBehav : public engine::MonoBehaviour {
 public:
  enum class XMapBehavMode : int32_t { mapBehavIdle = 0, mapBehavAttack = 1 };

  bool active = false;
  XMapBehavMode behavMode = XMapBehavMode::mapBehavIdle;
  engine::Ref<XWorldMap> mapWorld;  // for the scripts; the behaviour does not use it
  uint32_t behavMask = 0;           // likewise
  float totalTime = 0;
  float moveSpeed = 0;
  engine::Vector3 targetPos;
  float targetDistanceMin = 0;
  int32_t animId = 0;
  engine::Ref<XSLGModelMeta> csModelMeta;
  float behavPastTime = 0;
  bool isVisible = false;  // stored only
  bool isAction = false;
  bool isMoving = false;
  float effPastTime = 0;
  float fireCnt = 0;
  float bulletCnt = 0;

  // Stops the behaviour and sets up the next one (started by EnableMapBehav(true)); a time or a
  // speed of 0 or less becomes 0.1.
  void SetMapBehav(XMapBehavMode mode, float behavTime, float inMoveSpeed, engine::Vector3 inTargetPos,
                   float inTargetDistanceMin, int32_t inAnimId);
  void EnableMapBehav(bool b);
  void PlayAttackEff(engine::GameObject* firiGo, engine::GameObject* bulletGo);

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  // Each answers false when the behaviour ended or went during it.
  bool TimerStep(float dt);
  bool EffectStep(float dt);
  void EndBehav();
  void ArrivalAction();

  float moveFactor = 0;
  float totalFactor = 0;
  engine::Vector3 _startPos, _toPos;
  bool isUseEffect = false;
  engine::Ref<engine::GameObject> fireEffGo, bulletEffGo;
  engine::Vector3 _bulStartPos;
};
