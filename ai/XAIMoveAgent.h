#pragma once
// The component on each moving object of a crowd: it registers with its manager, holds its
// per-style parameters and its move target, lets the current style move it once per frame and
// then runs its event list.

#include <cstdint>
#include <memory>

#include "ai/XAIMoveTypes.h"
#include "ai/XAIStyleFlockReynoldParam.h"
#include "ai/XAIStyleRVO2DParam.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Vector.h"

class XAIMoveAgentEvtMgr;
class XAIMoveManager;

class XAIMoveAgent : public engine::MonoBehaviour {
 public:
  XAIMoveAgent();
  ~XAIMoveAgent() override;

  engine::Ref<XAIMoveManager> moveManager;
  XAIMoveTo moveTo = XAIMoveTo::TargetObject;
  engine::Ref<engine::GameObject> moveTarget;
  engine::Vector3 movePos;
  int32_t moveAgentIndex = -1;  // position in the manager's lists; -1 while not registered
  int32_t moveAgentId = -1;     // id in the avoidance simulator; -1 or less while none
  XAIStyleFlockReynoldAgentParam flockReynoldAgentParam;
  XAIStyleRVO2DAgentParam rvo2DAgentParam;
  std::shared_ptr<XAIMoveAgentEvtMgr> _agentEvent;

  void AIAgentRegist();
  void AIAgentStopMove();
  void AIAgentStartMove(float x, float y, float z);
  void AIAgentStartMove(engine::GameObject* target);
  void AIAgentStartMove(engine::Transform* target);
  void AIAgentFreeze(bool freeze);
  void AIAgentModifyParam();
  bool IsAIAgentRegisted() const { return moveAgentIndex >= 0; }
  bool IsSameMoveTarget(const engine::Transform* placement) const;
  engine::Vector3 GetMoveTargetPosition() const;
  // The event list, made on first read with the crowd's pool; null (and an error) without a
  // manager.
  XAIMoveAgentEvtMgr* agentEvent();

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};
