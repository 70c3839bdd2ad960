/*
 * Ties one object to its crowd's manager. Enabling, starting or giving a move order registers it,
 * each frame hands it to the manager to be moved, and disabling or destroying removes it.
 * moveAgentIndex is the switch: this code only reads it, and a negative value means not
 * registered. Without a manager the calls do nothing, apart from the error agentEvent logs.
 */
#include "ai/XAIMoveAgent.h"

#include "ai/XAIMoveManager.h"
#include "ai/XAgentEvents.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"

XAIMoveAgent::XAIMoveAgent() = default;
XAIMoveAgent::~XAIMoveAgent() = default;

void XAIMoveAgent::AIAgentRegist() {
  // Makes repeated calls harmless, which OnEnable, Start and both move orders rely on.
  if (moveAgentIndex >= 0) return;
  if (XAIMoveManager* manager = moveManager.Get()) manager->OnAIAgentInsert(this);
}

void XAIMoveAgent::AIAgentStopMove() {
  if (XAIMoveManager* manager = moveManager.Get()) manager->OnAIAgentRemove(this);
}

void XAIMoveAgent::AIAgentStartMove(float x, float y, float z) {
  // The target is stored before registering, so the manager finds it in place on insertion.
  // Unfreezing comes last, once the agent is registered.
  movePos = engine::Vector3(x, y, z);
  moveTo = XAIMoveTo::TargetPosition;
  AIAgentRegist();
  AIAgentFreeze(false);
}

void XAIMoveAgent::AIAgentStartMove(engine::GameObject* target) {
  moveTo = XAIMoveTo::TargetObject;
  moveTarget = engine::Ref<engine::GameObject>(target);
  AIAgentRegist();
  AIAgentFreeze(false);
}

void XAIMoveAgent::AIAgentStartMove(engine::Transform* target) {
  AIAgentStartMove(target ? target->gameObject() : nullptr);
}

void XAIMoveAgent::AIAgentFreeze(bool freeze) {
  if (XAIMoveManager* manager = moveManager.Get()) manager->OnAIAgentFreeze(this, freeze);
}

void XAIMoveAgent::AIAgentModifyParam() {
  if (moveAgentIndex < 0) return;
  if (XAIMoveManager* manager = moveManager.Get()) manager->OnAIAgentModify(this, nullptr);
}

bool XAIMoveAgent::IsSameMoveTarget(const engine::Transform* placement) const {
  const engine::GameObject* target = moveTarget.Get();
  return target && placement && placement->gameObject() == target;
}

// When the target object is null or gone, the agent's own position is returned, so it has nowhere
// to go.
engine::Vector3 XAIMoveAgent::GetMoveTargetPosition() const {
  if (moveTo == XAIMoveTo::TargetPosition) return movePos;
  if (const engine::GameObject* target = moveTarget.Get()) return target->transform()->position();
  return transform()->position();
}

XAIMoveAgentEvtMgr* XAIMoveAgent::agentEvent() {
  XAIMoveManager* manager = moveManager.Get();
  if (!manager) {
    XLog::LogError("moveMgr is empty when get agentEvent");
    return nullptr;
  }
  if (!_agentEvent) {
    _agentEvent = std::make_shared<XAIMoveAgentEvtMgr>();
    // The factory is taken from the manager at creation; changing moveManager later does not
    // replace it in an existing list.
    _agentEvent->SetEvtFactory(manager->agentEvtFactory());
  }
  return _agentEvent.get();
}

// Both register: a link set by the scene after the enable is in place by the first frame.
void XAIMoveAgent::OnEnable() { AIAgentRegist(); }

void XAIMoveAgent::Start() { AIAgentRegist(); }

void XAIMoveAgent::Update() {
  XAIMoveManager* manager = moveManager.Get();
  if (!manager || !manager->isActiveAndEnabled() || moveAgentIndex < 0) return;
  manager->OnAIAgentMove(this);
  // The move may have run scripts; the event list is held for its whole pass.
  if (std::shared_ptr<XAIMoveAgentEvtMgr> events = _agentEvent) events->OnUpdate(this);
}

void XAIMoveAgent::OnDisable() { AIAgentStopMove(); }

void XAIMoveAgent::OnDestroy() {
  // The list is moved out first, so _agentEvent is already null while Destroy runs.
  if (std::shared_ptr<XAIMoveAgentEvtMgr> events = std::move(_agentEvent)) events->Destroy();
  AIAgentStopMove();
}

// The index, simulator id and event list are left out: the copy starts unregistered at -1 and
// makes its own list when asked.
std::shared_ptr<engine::Component> XAIMoveAgent::Clone() const {
  auto copy = std::make_shared<XAIMoveAgent>();
  copy->moveManager = moveManager;
  copy->moveTo = moveTo;
  copy->moveTarget = moveTarget;
  copy->movePos = movePos;
  copy->flockReynoldAgentParam = flockReynoldAgentParam;
  copy->rvo2DAgentParam = rvo2DAgentParam;
  return copy;
}

void XAIMoveAgent::RemapReferences(const engine::ObjectRemap& map) {
  moveManager = map.Remap(moveManager);
  moveTarget = map.Remap(moveTarget);
}
