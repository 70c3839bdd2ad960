/*
 * Connects a crowd to the avoidance simulator registered under its tag. OnAIStyleAwake configures
 * the simulator and loads the obstacles, inserting an agent stores the simulator's id in
 * moveAgentId, and later calls address the agent by that id. OnAIAgentMove copies the simulated
 * position out and hands the next preferred velocity in, while OnAIStyleUpdate makes sure the
 * simulator is being stepped by a worker thread, by a coroutine or directly. World x and z map to
 * the simulator's x and y; height stays with the object. Stepping has to end before the simulator
 * is cleared.
 */
#include "ai/XAIStyleRVO2DMgr.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "ai/RVOSimulator.h"
#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "ai/XAIMoveThread.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XMath.h"

namespace {

std::mutex gSeedLock;
std::optional<uint64_t> gSeed;

float AtLeast(float value, float least) { return std::max(value, least); }

}  // namespace

XAIStyleRVO2DMgr::XAIStyleRVO2DMgr() {
  std::optional<uint64_t> seed;
  {
    // The shared seed is copied out so that the lock is not held while the generator is seeded.
    std::lock_guard lock(gSeedLock);
    seed = gSeed;
  }
  if (seed) {
    sysRandom.seed(*seed);
  } else {
    std::random_device device;
    // Two draws fill the upper and lower halves of the 64-bit seed.
    sysRandom.seed((static_cast<uint64_t>(device()) << 32) ^ device());
  }
}

XAIStyleRVO2DMgr::~XAIStyleRVO2DMgr() = default;

void XAIStyleRVO2DMgr::SetRandomSeed(std::optional<uint64_t> seed) {
  std::lock_guard lock(gSeedLock);
  gSeed = seed;
}

double XAIStyleRVO2DMgr::NextRandom() { return std::uniform_real_distribution<double>(0.0, 1.0)(sysRandom); }

std::shared_ptr<RVO::Simulator> XAIStyleRVO2DMgr::simulatorInstance() {
  // Kept once fetched. DoStepUpdate reads the field directly, so direct and timed steps do nothing
  // until some call has come through here.
  if (!_simulatorInstance)
    if (const XAIMoveManager* manager = aiMoveMgr.Get()) _simulatorInstance = RVO::Simulator::GetInstance(manager->aiMgrTag);
  return _simulatorInstance;
}

std::shared_ptr<XAIMoveThreadMgr> XAIStyleRVO2DMgr::styleThreadMgr() {
  if (!_styleThreadMgr)
    if (const XAIMoveManager* manager = aiMoveMgr.Get()) _styleThreadMgr = XAIMoveThreadMgr::GetInstance(manager->aiMgrTag);
  return _styleThreadMgr;
}

// Stricter than the base check: the style must be RVO2D and the tag non-empty, since both the
// simulator and the thread owner are looked up by tag.
bool XAIStyleRVO2DMgr::IsAIStyleValid() {
  const XAIMoveManager* manager = aiMoveMgr.Get();
  if (!manager || manager->aiMgrStyle() != XAIStyle::RVO2D) return false;
  if (manager->aiMgrTag.empty()) {
    XLog::LogError("XAIMoveManager Lost aiMgrTag");
    return false;
  }
  return true;
}

bool XAIStyleRVO2DMgr::OnAIStyleAwake() {
  if (!IsAIStyleValid()) return false;
  // A repeated awake must not clear the simulator again, as agents may have been inserted since.
  if (aiStyleAwaked) return true;
  aiStyleAwaked = true;
  std::shared_ptr<RVO::Simulator> simulator = simulatorInstance();
  if (!simulator) return false;
  const XAIStyleRVO2DParam& param = aiMoveMgr->rvo2DParam;
  const XAIStyleRVO2DAgentParam& a = param.agentParam;
  // Clearing comes first, because the simulator is found by tag and could hold earlier state; the
  // settings and obstacles are then loaded into it.
  simulator->Clear();
  simulator->setTimeStep(AtLeast(param.runtimeStep, 0.0f));
  simulator->setMoveStep(AtLeast(param.moveStep, 0.0f));
  // Distances, horizons and speed are raised to at least 0.01, so a radius of 0 becomes 0.01;
  // maxNeighbors passes unchanged.
  simulator->setAgentDefaults(AtLeast(a.neighborDist, 0.01f), a.maxNeighbors, AtLeast(a.timeHorizon, 0.01f),
                              AtLeast(a.timeHorizonObst, 0.01f), AtLeast(a.radius, 0.01f),
                              AtLeast(a.maxSpeed, 0.01f), RVO::Vector2(a.velocity.x, a.velocity.y));
  ObstaclesApply();
  return true;
}

bool XAIStyleRVO2DMgr::OnAIStyleEnable(bool enable) {
  if (!IsAIStyleValid()) return false;
  // Disabling ends the stepping but keeps the simulator with its agents. Enabling starts nothing
  // by itself: the next OnAIStyleUpdate restarts the configured mode.
  if (!enable) {
    DestroyAIStyleCoroutine();
    DestroyAIStyleThreadMgr();
  }
  return true;
}

void XAIStyleRVO2DMgr::OnAIStyleDestroy() {
  DestroyAIStyleCoroutine();
  // The worker is stopped and joined before the simulator is cleared; were it still busy past
  // the join bound, Clear waits for its step through the simulator's lock.
  DestroyAIStyleThreadMgr();
  // Moving the pointer out empties the field first, so a second destroy finds nothing to clear.
  if (std::shared_ptr<RVO::Simulator> simulator = std::move(_simulatorInstance)) {
    simulator->Clear();
    // The simulator's own tag is used, so this works even when the manager is already gone.
    RVO::Simulator::DelInstance(simulator->simulatorTag);
  }
}

void XAIStyleRVO2DMgr::OnAppPause(bool pauseStatus) {
  // Reads the field instead of styleThreadMgr(), so pausing never fetches an owner that was not in
  // use.
  if (_styleThreadMgr) _styleThreadMgr->PauseAllThreads(pauseStatus);
}

bool XAIStyleRVO2DMgr::OnAIAgentInsert(XAIMoveAgent* agent, XAIMoveMeta* meta) {
  (void)meta;
  if (!IsAIStyleValid()) return false;
  InsertRVOByAgent(agent);
  return true;
}

bool XAIStyleRVO2DMgr::OnAIAgentRemove(XAIMoveAgent* agent) {
  if (!IsAIStyleValid()) return false;
  RemoveRVOByAgent(agent);
  return true;
}

bool XAIStyleRVO2DMgr::OnAIAgentModify(XAIMoveAgent* agent, XAIMoveMeta* meta) {
  (void)meta;
  if (!IsAIStyleValid()) return false;
  // Ids start at 1; an agent without one is not in the simulator and counts as handled.
  if (!agent || agent->moveAgentId <= 0) return true;
  if (std::shared_ptr<RVO::Simulator> simulator = simulatorInstance())
    PassAgentParam(*simulator, agent->moveAgentId, agent->rvo2DAgentParam);
  return true;
}

bool XAIStyleRVO2DMgr::OnAIAgentFreeze(XAIMoveAgent* agent, bool freeze) {
  if (!IsAIStyleValid()) return false;
  // Only the flag changes here; the next OnAIAgentMove turns it into a zero preferred velocity and
  // the stop mass.
  if (agent) agent->rvo2DAgentParam.freeze = freeze;
  return true;
}

// Applies the same 0.01 floors as the defaults in OnAIStyleAwake; keep the two in step.
void XAIStyleRVO2DMgr::PassAgentParam(RVO::Simulator& simulator, int32_t id, const XAIStyleRVO2DAgentParam& p) {
  simulator.setAgentInfo(id, AtLeast(p.neighborDist, 0.01f), p.maxNeighbors, AtLeast(p.timeHorizon, 0.01f),
                         AtLeast(p.timeHorizonObst, 0.01f), AtLeast(p.radius, 0.01f), AtLeast(p.maxSpeed, 0.01f),
                         RVO::Vector2(p.velocity.x, p.velocity.y), true);
  simulator.setAgentColliderLayer(id, p.colliderLayer, p.colliderWith, p.colliderPriority, true);
  simulator.setAgentMass(id, p.colliderMass, true);
  simulator.setAgentTraffic(id, p.trafficAttenVelocity, p.trafficMinAtten, p.trafficMaxNeighbors, true);
  simulator.setAgentPrintLog(id, p.printAgentLog);
}

void XAIStyleRVO2DMgr::InsertRVOByAgent(XAIMoveAgent* agent) {
  std::shared_ptr<RVO::Simulator> simulator = simulatorInstance();
  if (!agent || !simulator) return;
  const engine::Vector3 p = agent->transform()->position();
  const int32_t id = simulator->addAgent(p.x, p.z);
  if (id <= 0) {
    XLog::LogError("InsertRVOByAgent agentId wrong | ", id, " | ", aiMoveMgr->aiMgrTag);
    return;
  }
  PassAgentParam(*simulator, id, agent->rvo2DAgentParam);
  // Stored only after the parameters are passed, and not at all on failure, so a positive id marks
  // an inserted agent.
  agent->moveAgentId = id;
}

void XAIStyleRVO2DMgr::RemoveRVOByAgent(XAIMoveAgent* agent) {
  if (!agent || agent->moveAgentId <= 0) return;
  const int32_t id = agent->moveAgentId;
  // Reset before the deletion, so a repeated removal returns early.
  agent->moveAgentId = -1;
  if (std::shared_ptr<RVO::Simulator> simulator = simulatorInstance()) simulator->delAgent(id, true);
}

bool XAIStyleRVO2DMgr::OnAIAgentMove(XAIMoveAgent* agent) {
  if (!IsAIStyleValid() || !agent) return false;
  std::shared_ptr<RVO::Simulator> simulator = simulatorInstance();
  if (!simulator) return false;
  const int32_t id = agent->moveAgentId;
  RVO::Vector2 position, pref;
  if (!simulator->containAgentId(id) || !simulator->safeGetAgentPosAndPrefVelocity(id, position, pref)) return false;
  if (aiMoveMgr->printLog && std::isnan(position.x())) return true;

  engine::Transform* t = agent->transform();
  // The simulator's y is the world's z, and the object's own height is kept.
  t->set_position({position.x(), t->position().y, position.y()});
  const XAIStyleRVO2DAgentParam& param = agent->rvo2DAgentParam;
  // Each axis by itself: a preferred velocity along one axis never turns the object.
  if (param.autoFaceDir && std::fabs(pref.x()) > 0.01f && std::fabs(pref.y()) > 0.01f)
    t->set_forward(engine::Vector3(pref.x(), 0, pref.y()).normalized());

  const engine::Vector3 target = agent->GetMoveTargetPosition();
  RVO::Vector2 toTarget(target.x - position.x(), target.z - position.y());
  const float distSq = RVO::RVOMath::absSq(toTarget);
  // Compared as squares to avoid a root: a stopRadius of 0.5 stops the agent once distSq is 0.25
  // or less. A frozen agent stops at any distance.
  if (param.freeze || (param.stopRadius > 0 && distSq <= param.stopRadius * param.stopRadius)) {
    simulator->setAgentMass(id, param.stopMass, true);
    simulator->setAgentPrefVelocity(id, 0, 0, true);
    return true;
  }
  // Clears the stop mass left by an earlier arrival or freeze.
  simulator->setAgentMass(id, 0, true);
  // Within one unit of the target the preferred speed falls with the distance.
  if (distSq > 1.0f) toTarget = RVO::RVOMath::normalize(toTarget);
  // A tiny random push breaks the symmetry of agents heading straight at each other.
  const double angle = NextRandom() * 2.0 * 3.14159265358979323846;
  // At most 0.0001 in a random direction, far too small to show beside a preferred speed of up to
  // 1.
  const double push = NextRandom() * 0.0001;
  toTarget += RVO::Vector2(static_cast<float>(push * std::cos(angle)), static_cast<float>(push * std::sin(angle)));
  simulator->setAgentPrefVelocity(id, toTarget.x(), toTarget.y(), true);
  return true;
}

// Picks the stepping mode, the worker thread taking precedence over the coroutine and the
// coroutine over a direct step. Both counts matter only by being above zero: a stepRunCount of 30
// starts the same single routine as 1.
bool XAIStyleRVO2DMgr::OnAIStyleUpdate(float deltaTime) {
  (void)deltaTime;
  if (!IsAIStyleValid()) return false;
  std::shared_ptr<RVO::Simulator> simulator = simulatorInstance();
  if (!simulator || simulator->getNumAgents() == 0) return false;
  const XAIStyleRVO2DParam& param = aiMoveMgr->rvo2DParam;
  if (param.stepThreadCount > 0) {
    std::shared_ptr<XAIMoveThreadMgr> owner = styleThreadMgr();
    // Started only while no worker exists, so calling this every frame does not add threads.
    if (owner && owner->GetWorkThreadsCount() == 0) {
      owner->SetThreadMgrInfo(aiStyle, param.runtimeStep, 1, false);
      owner->StartAllThreads();
    }
  } else if (param.stepRunCount > 0) {
    // The handle guards against a second routine, which would step the simulator twice per
    // interval.
    if (!_CoStepUpdate) _CoStepUpdate = aiMoveMgr->StartCoroutine(CoStepUpdate(param.runtimeStep));
  } else {
    DoStepUpdate();
  }
  return true;
}

bool XAIStyleRVO2DMgr::ApplyStyleParam() {
  if (!IsAIStyleValid()) return false;
  if (std::shared_ptr<RVO::Simulator> simulator = simulatorInstance()) {
    simulator->setTimeStep(AtLeast(aiMoveMgr->rvo2DParam.runtimeStep, 0.0f));
    simulator->setMoveStep(AtLeast(aiMoveMgr->rvo2DParam.moveStep, 0.0f));
  }
  return true;
}

bool XAIStyleRVO2DMgr::ApplyParamToAllAgents() {
  if (!IsAIStyleValid()) return false;
  XAIMoveManager* manager = aiMoveMgr.Get();
  // Walks a copy, so the loop stays valid if the manager's list changes during the OnAIAgentModify
  // calls.
  const std::vector<engine::Ref<XAIMoveAgent>> agents = manager->moveAgentList;
  for (const engine::Ref<XAIMoveAgent>& ref : agents) {
    XAIMoveAgent* agent = ref.Get();
    if (!agent || !agent->IsAIAgentRegisted()) continue;
    // The whole template is assigned, the freeze flag included.
    agent->rvo2DAgentParam.CopyAgentParam(manager->rvo2DParam.agentParam);
    manager->OnAIAgentModify(agent, nullptr);
  }
  return true;
}

// Rebuilds the complete obstacle list and replaces the simulator's old one, so an obstacle dropped
// from the manager disappears with the next call.
void XAIStyleRVO2DMgr::ObstaclesApply() {
  XAIMoveManager* manager = aiMoveMgr.Get();
  std::shared_ptr<RVO::Simulator> simulator = simulatorInstance();
  if (!manager || !simulator) return;
  std::vector<RVO::ObstacleInfo> infos;
  for (const XAIMoveObstacle& obstacle : manager->aiMoveObstacles) {
    if (!obstacle.IsValidObstacle()) continue;
    RVO::ObstacleInfo info;
    // Safe to dereference because IsValidObstacle has checked that the tag is set.
    info.obstacleTag = *obstacle.obstacleTag;
    info.obstacleWorking = obstacle.obstacleWorking;
    info.obstacleBounding = obstacle.obstacleBounding;
    const engine::Behaviour* way = obstacle.obstacleMeta.Get();
    if (way && way->isActiveAndEnabled()) {
      // The box collider is not consulted then, even when the way yields no vertices.
      std::optional<std::vector<engine::Vector3>> nodes = XAIMoveObstacle::ReadWayNodes(*way);
      if (nodes && nodes->size() > 1) {
        // Vertex order tells the inside from the outside, so the nodes are kept as stored for a
        // bounding obstacle and reversed for one that agents stay out of.
        if (!obstacle.obstacleBounding) std::reverse(nodes->begin(), nodes->end());
        for (const engine::Vector3& node : *nodes) info.polygonVerts.emplace_back(node.x, node.z);
      }
    } else if (const engine::BoxCollider* box = obstacle.obstacleCollider.Get(); box && box->enabled()) {
      for (const engine::Vector3& corner : XMath::GetBoxColliderCornerOnY(*box, obstacle.obstacleBounding))
        info.polygonVerts.emplace_back(corner.x, corner.z);
    }
    // Added even without vertices, so the tag and flags still reach the simulator.
    infos.push_back(std::move(info));
  }
  simulator->setObstacleInfoList(std::move(infos));
}

void XAIStyleRVO2DMgr::DestroyAIStyleCoroutine() {
  if (_CoStepUpdate)
    if (XAIMoveManager* manager = aiMoveMgr.Get()) manager->StopCoroutine(_CoStepUpdate);
  // Reset even when the manager is gone, so the next update can start a new routine.
  _CoStepUpdate = engine::Coroutine();
}

void XAIStyleRVO2DMgr::DestroyAIStyleThreadMgr() {
  if (std::shared_ptr<XAIMoveThreadMgr> owner = std::move(_styleThreadMgr)) owner->Destroy();
  // The registry entry goes by tag, even if this style never fetched the owner.
  if (const XAIMoveManager* manager = aiMoveMgr.Get()) XAIMoveThreadMgr::DelInstance(manager->aiMgrTag);
}

void XAIStyleRVO2DMgr::PauseAIStyleThreadMgr(bool pause) {
  if (_styleThreadMgr) _styleThreadMgr->PauseAllThreads(pause);
}

void XAIStyleRVO2DMgr::DoStepUpdate() {
  if (_simulatorInstance) _simulatorInstance->doStep();
}

// Runs until stopped through its handle. The wait comes before the first step, and stepTime stays
// as it was when the routine started.
engine::Task XAIStyleRVO2DMgr::CoStepUpdate(float stepTime) {
  for (;;) {
    co_await engine::WaitSeconds{stepTime};
    DoStepUpdate();
  }
}
