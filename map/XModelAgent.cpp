/*
 * Drives one navigation agent through a single move at a time. A request records the callback and
 * raises isMove, Update re-aims at a followed object and measures the distance, and MoveStop ends
 * the move on arrival or on demand. Start has to find the agent first, because a request without
 * one is dropped together with its callback.
 */
#include "map/XModelAgent.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"

void XModelAgent::Start() {
  navAgent = GetComponent<engine::NavMeshAgent>();
  if (navAgent) navAgent->obstacleAvoidanceType = engine::ObstacleAvoidanceType::LowQualityObstacleAvoidance;
}

void XModelAgent::MoveToTrans(engine::Transform* trans, Complete pathCompleteAction) {
  engine::NavMeshAgent* agent = navAgent.Get();
  if (!agent) return;
  isMove = true;
  agent->set_isStopped(false);
  targetTransform = trans;
  if (trans) agent->SetDestination(trans->position());
  mComplete = std::move(pathCompleteAction);
}

void XModelAgent::MoveToPosition(float x, float y, float z, Complete pathCompleteAction) {
  engine::NavMeshAgent* agent = navAgent.Get();
  if (!agent) return;
  targetTransform = nullptr;
  isMove = true;
  targetPosition = {x, y, z};
  agent->SetDestination(targetPosition);
  agent->set_isStopped(false);
  mComplete = std::move(pathCompleteAction);
}

void XModelAgent::MoveStop(bool isComplete) {
  // Out of the field before the call: a callback that sends the model on sets a new one.
  Complete done = std::move(mComplete);
  // Cleared explicitly so that hasCompleteAction() is false while the callback runs, whatever the
  // move left in the field.
  mComplete = nullptr;
  if (engine::NavMeshAgent* agent = navAgent.Get()) agent->set_isStopped(true);
  targetTransform = nullptr;
  isMove = false;
  if (isComplete && done) {
    try {
      (*done)();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e.what());
    }
  }
}

void XModelAgent::Update() {
  engine::NavMeshAgent* agent = navAgent.Get();
  if (!isMove || !agent) return;
  // If the followed object is gone, the agent keeps the last destination it was given and the move
  // ends there.
  if (engine::Transform* target = targetTransform.Get()) {
    targetPosition = target->position();
    agent->SetDestination(targetPosition);
  }
  const float distance = engine::Vector3::Distance(transform()->position(), agent->destination());
  // With a stopping distance of 0.5 the move ends below 0.6.
  if (distance < agent->stoppingDistance + 0.1f) MoveStop(true);
}

// The copy starts idle: no agent until its own Start, no target object and no callback.
std::shared_ptr<engine::Component> XModelAgent::Clone() const {
  auto c = std::make_shared<XModelAgent>();
  c->targetPosition = targetPosition;
  c->set_enabled(enabled());
  return c;
}
