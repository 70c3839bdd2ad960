/*
 * Carries one path request from the script's call to its result. PathGridRequest hands the agent
 * to the manager, which writes pathGridAgentId; while that id is above 0, Update asks the manager
 * for the result, and the manager answers through OnPathGridAgentDone. Disabling or destroying the
 * agent withdraws a live request.
 */
#include "ai/XPathGridAgent.h"

#include "ai/XPathGridManager.h"
#include "core/script/XLuaCallUtil.h"

void XPathGridAgent::PathGridRequest(int32_t beginX, int32_t beginY, int32_t endX, int32_t endY) {
  XPathGridManager* manager = pathGridMgr.Get();
  if (!manager) return;
  // With begin (3, 4) stored, a call with (5, -1, -1, -1) searches from (5, 4) to the stored end.
  if (beginX >= 0) cellBeginX = beginX;
  if (beginY >= 0) cellBeginY = beginY;
  if (endX >= 0) cellEndX = endX;
  if (endY >= 0) cellEndY = endY;
  // This must precede the insert, which overwrites the id needed to withdraw the old request.
  if (IsPathGridAgentRegisted()) PathGridAgentRemove();
  ClearPathCell();
  manager->OnPathGridAgentInsert(this);
}

void XPathGridAgent::PathGridAgentRemove() {
  if (XPathGridManager* manager = pathGridMgr.Get()) manager->OnPathGridAgentRemove(this);
}

void XPathGridAgent::ClearPathCell() {
  pathResultPoints.reset();
  pathResultRet = 0;
  pathResultDistance = 0.0f;
  cellPathIndex = -1;
}

void XPathGridAgent::OnPathGridAgentDone(const XPathGridResult& result) {
  PathGridAgentRemove();
  pathGridAgentId = -1;
  pathResultRet = result.ret;
  pathResultDistance = result.pathDistance;
  pathResultPoints = result.pathPoints;
  // The call may change or destroy anything, this agent included: nothing is touched after it.
  script::LuaFunctionPtr status = onPathGridAgentStatus;
  // The local pointer stays valid even if the call leads to OnDestroy, which resets the field.
  XLuaCallUtil::CallFunction(false, status, result.ret);
}

std::shared_ptr<engine::Component> XPathGridAgent::Clone() const {
  // The id, the result and the script function are left at their defaults, so a copy starts with
  // no live request.
  auto copy = std::make_shared<XPathGridAgent>();
  copy->pathGridMgr = pathGridMgr;
  copy->cellBeginX = cellBeginX;
  copy->cellBeginY = cellBeginY;
  copy->cellEndX = cellEndX;
  copy->cellEndY = cellEndY;
  copy->cellPathIndex = cellPathIndex;
  copy->cellPathIsMoveBack = cellPathIsMoveBack;
  return copy;
}

void XPathGridAgent::RemapReferences(const engine::ObjectRemap& map) { pathGridMgr = map.Remap(pathGridMgr); }

void XPathGridAgent::Update() {
  XPathGridManager* manager = pathGridMgr.Get();
  if (!manager || !manager->isActiveAndEnabled() || pathGridAgentId <= 0) return;
  manager->OnPathGridAgentUpdate(this);
}

void XPathGridAgent::OnDisable() { PathGridAgentRemove(); }

void XPathGridAgent::OnDestroy() {
  PathGridAgentRemove();
  if (onPathGridAgentStatus) onPathGridAgentStatus->Release();
  onPathGridAgentStatus.reset();
}
