/*
 * Steers crowd agents as a flock by integrating movement records instead of scene objects. Each
 * sub-step of OnAIStyleUpdate walks the manager's agents, computes separation, alignment, centring
 * and random pushes into the agent's flocking state, blends them into finalDelta and advances the
 * record's position. OnAIAgentMove is the exchange with the scene: it stores the current target in
 * the record for later steps and copies the record's position and rotation to the transform.
 * Separation must run before centring, which reuses the position sum left in the state.
 */
#include "ai/XAIStyleFlockReynoldMgr.h"

#include <algorithm>
#include <vector>

#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "ai/XAIRandom.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Vector3;

namespace {
constexpr float kMaxLengthChange = 100.0f;  // per turning step
}

bool XAIStyleFlockReynoldMgr::OnAIStyleUpdate(float deltaTime) {
  if (!IsAIStyleValid()) return false;
  // At least one step, which also keeps the division below defined; with 4 steps a frame of 0.02 s
  // is simulated as four of 0.005 s.
  const int32_t n = std::max(aiMoveMgr->flockReynoldParam.updateStepCount, 1);
  for (int32_t i = 0; i < n; ++i) StepOnUpdate(deltaTime / static_cast<float>(n));
  return true;
}

bool XAIStyleFlockReynoldMgr::OnAIAgentMove(XAIMoveAgent* agent) {
  if (!IsAIStyleValid() || !agent) return false;
  XAIMoveMeta* record = aiMoveMgr->FindAIAgentMeta(agent);
  if (!record) return true;
  // The steps read the target from the record alone, so it is refreshed here even though this call
  // otherwise copies outward.
  record->metaTargetPosition = agent->GetMoveTargetPosition();
  engine::Transform* t = agent->transform();
  t->set_position(record->metaPosition);
  // An identity rotation in the record leaves the object's own rotation as it is.
  if (record->metaRotation != engine::Quaternion::identity()) t->set_rotation(record->metaRotation);
  return true;
}

bool XAIStyleFlockReynoldMgr::ApplyParamToAllAgents() {
  if (!IsAIStyleValid()) return false;
  XAIMoveManager* manager = aiMoveMgr.Get();
  // The whole template is assigned, so values set on a single registered agent are overwritten.
  for (const engine::Ref<XAIMoveAgent>& ref : manager->moveAgentList)
    if (XAIMoveAgent* agent = ref.Get(); agent && agent->IsAIAgentRegisted())
      agent->flockReynoldAgentParam.CopyAgentParam(manager->flockReynoldParam.agentParam);
  return true;
}

void XAIStyleFlockReynoldMgr::StepOnUpdate(float deltaTime) {
  XAIMoveManager* manager = aiMoveMgr.Get();
  // Agent and record are paired by index, so both lists must keep the same order; the shorter one
  // bounds the walk.
  for (size_t i = 0; i < manager->moveAgentList.size() && i < manager->moveMetaList.size(); ++i) {
    XAIMoveAgent* agent = manager->moveAgentList[i].Get();
    XAIMoveMeta* record = manager->moveMetaList[i].get();
    if (!agent || !agent->IsAIAgentRegisted()) continue;
    XAIStyleFlockReynoldMeta* state = record->GetStyleMeta<XAIStyleFlockReynoldMeta>(XAIStyle::FlockReynold);
    if (state) CalcMetaDeltaByStyle(agent, record, state, deltaTime);
  }
}

// Turns the forces into a new velocity and moves the record by one step. The four deltas are
// computed first from current positions, and the position is written last.
void XAIStyleFlockReynoldMgr::CalcMetaDeltaByStyle(XAIMoveAgent* agent, XAIMoveMeta* record,
                                                   XAIStyleFlockReynoldMeta* state, float dt) {
  const XAIStyleFlockReynoldAgentParam& p = agent->flockReynoldAgentParam;
  CalcMetaSeparation(agent, record, state);
  CalcMetaAlignment(agent, record, state);
  CalcMetaFlocking(agent, record, state);
  if (p.moveStyle == XAIStyleFlockReynold::Flocking) CalcMetaRandom(agent, record, state);

  // The least speed of a moving agent.
  const float length = state->finalDelta.magnitude();
  // Scales a slow velocity up without turning it: length 0.5 with moveSpeed 2 is multiplied by 4.
  // A zero velocity has no direction and stays zero; there is no upper limit here.
  if (length > 0 && length < p.moveSpeed) state->finalDelta = state->finalDelta / length * p.moveSpeed;

  // At dt 0.02 this keeps 98% of the old velocity and adds 2% of the summed pushes, so under
  // constant pushes the wanted velocity drifts toward their sum.
  Vector3 desired = state->finalDelta * (1 - dt) +
                    dt * (state->randomDelta + state->alignDelta + state->separateDelta + state->centerDelta);

  if (p.limitWorldPosMinY != 0 || p.limitWorldPosMaxY != 0) {
    // Previews the vertical speed that the turn below would give, to predict the height after this
    // step.
    const float vy = p.rotateSpeed > 0
                         ? Vector3::RotateTowards(state->finalDelta, desired, p.rotateSpeed * dt, kMaxLengthChange).y
                         : state->finalDelta.y;
    const float h = record->metaPosition.y + vy * dt;
    // A push back, not a clamp: with a minimum of 1, a predicted height of 0.5 and dt 0.02,
    // desired.y gains 0.01.
    if (p.limitWorldPosMinY != 0 && h < p.limitWorldPosMinY) desired.y += (p.limitWorldPosMinY - h) * dt;
    if (p.limitWorldPosMaxY != 0 && h > p.limitWorldPosMaxY) desired.y -= (h - p.limitWorldPosMaxY) * dt;
  }

  const Vector3& flag = p.limit2DWorldFlag;
  if (flag.x != 0) desired.x = 0;
  if (flag.y != 0) desired.y = 0;
  if (flag.z != 0) desired.z = 0;

  if (p.rotateSpeed > 0) {
    state->finalDelta = Vector3::RotateTowards(state->finalDelta, desired, p.rotateSpeed * dt, kMaxLengthChange);
    // A zero velocity gives no direction to look along, so the last rotation is kept.
    if (state->finalDelta.sqrMagnitude() > 0)
      record->metaRotation = engine::Quaternion::LookRotation(state->finalDelta, Vector3::up());
  }

  Vector3& pos = record->metaPosition;
  // A pinned coordinate is rewritten on every step, whatever the velocity along that axis.
  pos.x = p.limit2DWorldPosX.x != 0 ? p.limit2DWorldPosX.y : pos.x + state->finalDelta.x * dt;
  pos.y = p.limit2DWorldPosY.x != 0 ? p.limit2DWorldPosY.y : pos.y + state->finalDelta.y * dt;
  pos.z = p.limit2DWorldPosZ.x != 0 ? p.limit2DWorldPosZ.y : pos.z + state->finalDelta.z * dt;
}

// Averages the pushes away from others within separateRange. Each push falls linearly to zero at
// the range: at distance 2, range 5 and force 5 it is (1 - 0.4) * 5 = 3, and with three others it
// contributes 1 after the division.
void XAIStyleFlockReynoldMgr::CalcMetaSeparation(XAIMoveAgent* agent, XAIMoveMeta* record,
                                                 XAIStyleFlockReynoldMeta* state) {
  const XAIStyleFlockReynoldAgentParam& p = agent->flockReynoldAgentParam;
  state->separateDelta = Vector3::zero();
  state->otherSumPos = Vector3::zero();
  state->neighbours.clear();
  const auto& records = aiMoveMgr->moveMetaList;
  // A lone record would make the divisor below zero.
  if (records.size() < 2) return;
  for (const auto& other : records) {
    if (other.get() == record) continue;
    // Summed over all others, whatever their distance, because CalcMetaFlocking needs their full
    // average.
    state->otherSumPos += other->metaPosition;
    const Vector3 diff = record->metaPosition - other->metaPosition;
    const float d = diff.magnitude();
    // Records at the same spot have no direction between them and would divide by zero, so they do
    // not push.
    if (d > 0 && d < p.separateRange) state->separateDelta += diff / d * (1 - d / p.separateRange) * p.separateForce;
  }
  state->separateDelta = state->separateDelta / static_cast<float>(records.size() - 1);
}

// Pulls toward the target in proportion to distance, without a cap: with range 30 and force 20, a
// target 15 away gives 10 and one 60 away gives 40.
void XAIStyleFlockReynoldMgr::CalcMetaAlignment(XAIMoveAgent* agent, XAIMoveMeta* record,
                                                XAIStyleFlockReynoldMeta* state) {
  const XAIStyleFlockReynoldAgentParam& p = agent->flockReynoldAgentParam;
  state->alignDelta = Vector3::zero();
  const Vector3 toTarget = record->metaTargetPosition - record->metaPosition;
  const float d = toTarget.magnitude();
  if (d > 0) state->alignDelta = toTarget / d * (d / p.alignRange) * p.alignForce;
}

void XAIStyleFlockReynoldMgr::CalcMetaFlocking(XAIMoveAgent* agent, XAIMoveMeta* record,
                                               XAIStyleFlockReynoldMeta* state) {
  const XAIStyleFlockReynoldAgentParam& p = agent->flockReynoldAgentParam;
  state->centerDelta = Vector3::zero();
  const auto& records = aiMoveMgr->moveMetaList;
  if (records.size() < 2) return;
  const Vector3 toCentre =
      state->otherSumPos / static_cast<float>(records.size() - 1) - record->metaPosition;
  const float d = toCentre.magnitude();
  // No pull inside centerRange; beyond it the pull grows from zero, so range 30 and force 5 give
  // 2.5 at distance 45.
  if (d > p.centerRange) state->centerDelta = toCentre / d * (d / p.centerRange - 1) * p.centerForce;
}

void XAIStyleFlockReynoldMgr::CalcMetaRandom(XAIMoveAgent* agent, XAIMoveMeta* record,
                                             XAIStyleFlockReynoldMeta* state) {
  (void)record;
  const XAIStyleFlockReynoldAgentParam& p = agent->flockReynoldAgentParam;
  if (p.randomRangeMin <= 0 || p.randomRangeMax <= 0 || p.randomForce <= 0) {
    state->randomDelta = Vector3::zero();
    return;
  }
  const float now = engine::Time::time();
  // The last push stays in force until its drawn interval has passed; a last time of 0 forces the
  // first draw.
  if (state->randomLastTime > 0 && now - state->randomLastTime < state->randomLastRange) return;
  state->randomLastTime = now;
  state->randomLastRange = XAIRandom::Range(p.randomRangeMin, p.randomRangeMax);
  state->randomDelta = XAIRandom::InsideUnitSphere() * p.randomForce;
}
