#pragma once
// XModelAgent: moves a model with the navigation agent on its own object, to a point or after a
// moving object, and calls the script's completion callback once when it arrives (within the
// agent's stopping distance + 0.1 of the agent's destination). Main thread only; the arrival
// check runs in the component's update, the agent walks in the navigation step after it.

#include <memory>

#include "core/script/SystemDelegates.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/nav/NavMeshAgent.h"

class XModelAgent : public engine::MonoBehaviour {
 public:
  using Complete = script::Callback<script::sys::Action>;

  engine::Ref<engine::NavMeshAgent> navAgent;
  engine::Ref<engine::Transform> targetTransform;
  engine::Vector3 targetPosition;
  bool isMove = false;

  // Each request restarts the agent and replaces the callback (an earlier one is never called).
  // Nothing without a navigation agent.
  void MoveToTrans(engine::Transform* trans, Complete pathCompleteAction);
  void MoveToPosition(float x, float y, float z, Complete pathCompleteAction);
  // Stops the move; with isComplete the callback is taken out and called once after the stop, so
  // a move it starts stands.
  void MoveStop(bool isComplete);

  bool hasCompleteAction() const { return mComplete != nullptr; }
  std::shared_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  Complete mComplete;
};
