/*
 * Runs one crowd's avoidance simulation behind a lock, and keeps the process-wide table that finds
 * a simulator by tag. Setters change only agent fields, marks and descriptions; the heavier work
 * waits for the step, which rebuilds obstacles, drops marked agents, builds the agent tree, picks
 * velocities, moves everyone and advances the clock. Agents are owned in a plain list and reached
 * by id through a map to list positions, so whatever shifts the list has to renew that map. The
 * public operations lock a non-recursive mutex, so code already holding it must use the unlocked
 * parts instead.
 */
#include "ai/RVOSimulator.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <utility>

#include "foundation/XLog.h"

namespace RVO {

namespace {

using SimulatorTable = std::map<std::string, std::shared_ptr<Simulator>, std::less<>>;

// A function-local static is built on first use, so the lock is ready even for a call made during
// static initialisation elsewhere, and C++ makes that first construction thread-safe.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
// Touch the table only while holding TableLock(). The transparent comparator std::less<> lets find
// take a string_view without building a string.
SimulatorTable& Table() {
  static SimulatorTable table;
  return table;
}

}  // namespace

Simulator::Simulator() : kdTree_(this) {}
Simulator::~Simulator() = default;

std::shared_ptr<Simulator> Simulator::GetInstance(std::string_view tag) {
  if (tag.empty()) return nullptr;
  // The lookup and the insertion share one lock, so two threads asking for the same new tag get
  // the same simulator.
  std::lock_guard lock(TableLock());
  auto& table = Table();
  auto it = table.find(tag);
  if (it != table.end()) return it->second;
  auto simulator = std::make_shared<Simulator>();
  simulator->simulatorTag = std::string(tag);
  table.emplace(std::string(tag), simulator);
  return simulator;
}

std::shared_ptr<Simulator> Simulator::FindInstance(std::string_view tag) {
  if (tag.empty()) return nullptr;
  std::lock_guard lock(TableLock());
  auto& table = Table();
  auto it = table.find(tag);
  return it != table.end() ? it->second : nullptr;
}

bool Simulator::DelInstance(std::string_view tag) {
  if (tag.empty()) return false;
  std::shared_ptr<Simulator> removed;  // let go outside the table lock
  std::lock_guard lock(TableLock());
  auto& table = Table();
  auto it = table.find(tag);
  if (it == table.end()) return false;
  // Locals are destroyed in reverse order, so removed outlives the lock guard. Moving the pointer
  // out first leaves erase with an empty one, and a simulator whose last owner was the table is
  // destroyed after the lock is released.
  removed = std::move(it->second);
  table.erase(it);
  return true;
}

void Simulator::Clear() {
  std::lock_guard lock(mLock);
  ClearLocked();
}

// The caller holds mLock. simulatorTag is left as it is, so a cleared simulator keeps its name and
// its place in the table.
void Simulator::ClearLocked() {
  // The trees are emptied before the lists they were built over, so they do not outlast the agents
  // and obstacles.
  kdTree_.agents_.clear();
  kdTree_.agentTree_.clear();
  kdTree_.obstacleTree_.reset();
  agents_.clear();
  obstacles_.clear();
  obstacleInfoList_.clear();
  needRebuildObstacles = false;
  simulatorMaxAgentId = 0;
  agentIdToIndexDict.clear();
  agentIndexToIdDict.clear();
  defaultAgent_.reset();
  timeStep_ = 0.1f;
  globalTime_ = 0.0f;
  moveStep_ = 1.0f;
}

// The defaults are a template that addAgent copies from. Changing them affects agents added later,
// not those already in the list.
void Simulator::setAgentDefaults(float neighborDist, int32_t maxNeighbors, float timeHorizon, float timeHorizonObst,
                                 float radius, float maxSpeed, const Vector2& velocity) {
  std::lock_guard lock(mLock);
  if (!defaultAgent_) defaultAgent_ = std::make_unique<Agent>(this);
  defaultAgent_->maxNeighbors_ = maxNeighbors;
  defaultAgent_->maxSpeed_ = maxSpeed;
  defaultAgent_->neighborDist_ = neighborDist;
  defaultAgent_->radius_ = radius;
  defaultAgent_->timeHorizon_ = timeHorizon;
  defaultAgent_->timeHorizonObst_ = timeHorizonObst;
  defaultAgent_->velocity_ = velocity;
}

int32_t Simulator::addAgent(float x, float y) {
  std::lock_guard lock(mLock);
  if (!defaultAgent_) return -1;
  // The check comes before the increment, so the last id handed out is kMaxAgentId itself and the
  // counter cannot overflow int32_t.
  if (simulatorMaxAgentId >= kMaxAgentId) {
    XLog::LogError("XROV2D simulator MaxAgentId reach max | ", simulatorMaxAgentId);
    return -1;
  }
  // Just the seven template values are copied; layers, priority, mass and traffic settings start
  // at the Agent's own defaults until their setters are called.
  auto agent = std::make_unique<Agent>(this);
  agent->position_ = Vector2(x, y);
  agent->maxNeighbors_ = defaultAgent_->maxNeighbors_;
  agent->maxSpeed_ = defaultAgent_->maxSpeed_;
  agent->neighborDist_ = defaultAgent_->neighborDist_;
  agent->radius_ = defaultAgent_->radius_;
  agent->timeHorizon_ = defaultAgent_->timeHorizon_;
  agent->timeHorizonObst_ = defaultAgent_->timeHorizonObst_;
  agent->velocity_ = defaultAgent_->velocity_;
  agent->id_ = ++simulatorMaxAgentId;
  // The index is taken before the push, so it is the new agent's position. The list, the map and
  // the reverse list must grow together: after ids 1 and 2, the third agent gets index 2 and id 3.
  const auto index = static_cast<int32_t>(agents_.size());
  agents_.push_back(std::move(agent));
  agentIdToIndexDict[simulatorMaxAgentId] = index;
  agentIndexToIdDict.push_back(simulatorMaxAgentId);
  return simulatorMaxAgentId;
}

// The caller holds the lock and must not keep the pointer past it, because a later step or clear
// may destroy the agent. Agents marked for deletion are still found.
Agent* Simulator::FindAgent(int32_t id) {
  auto it = agentIdToIndexDict.find(id);
  if (it == agentIdToIndexDict.end()) return nullptr;
  if (it->second < 0 || it->second >= static_cast<int32_t>(agents_.size())) return nullptr;
  return agents_[static_cast<size_t>(it->second)].get();
}

Agent* Simulator::AgentFor(int32_t id, bool bSafe) {
  Agent* agent = FindAgent(id);
  // With asserts compiled out, both forms behave alike and an unmapped id gives null, so callers
  // test the result either way.
  assert((agent || bSafe) && "unsafe simulator call with an unmapped agent id");
  (void)bSafe;
  return agent;
}

void Simulator::delAgent(int32_t id, bool bSafe) {
  if (id <= 0) return;
  std::lock_guard lock(mLock);
  // Erasing here would shift the positions the id map stores; the mark leaves list and maps
  // untouched until updateDeleteAgent.
  if (Agent* agent = AgentFor(id, bSafe)) agent->waitDelete = true;
}

bool Simulator::containAgentId(int32_t id) {
  std::lock_guard lock(mLock);
  const Agent* agent = FindAgent(id);
  return agent && !agent->waitDelete;
}

void Simulator::setAgentInfo(int32_t id, float neighborDist, int32_t maxNeighbors, float timeHorizon,
                             float timeHorizonObst, float radius, float maxSpeed, const Vector2& velocity, bool bSafe) {
  std::lock_guard lock(mLock);
  Agent* agent = AgentFor(id, bSafe);
  if (!agent) return;
  agent->neighborDist_ = neighborDist;
  agent->maxNeighbors_ = maxNeighbors;
  agent->timeHorizon_ = timeHorizon;
  agent->timeHorizonObst_ = timeHorizonObst;
  agent->radius_ = radius;
  agent->maxSpeed_ = maxSpeed;
  agent->velocity_ = velocity;
}

void Simulator::setAgentColliderLayer(int32_t id, XAIStyleRVO2DLayer colliderLayer, XAIStyleRVO2DLayer colliderWith,
                                      int32_t colliderPriority, bool bSafe) {
  std::lock_guard lock(mLock);
  Agent* agent = AgentFor(id, bSafe);
  if (!agent) return;
  agent->colliderLayer = colliderLayer;
  agent->colliderWith = colliderWith;
  agent->colliderPriority = colliderPriority;
}

void Simulator::setAgentMass(int32_t id, float mass, bool bSafe) {
  std::lock_guard lock(mLock);
  if (Agent* agent = AgentFor(id, bSafe)) agent->colliderMass = mass;
}

void Simulator::setAgentPrefVelocity(int32_t id, float x, float y, bool bSafe) {
  std::lock_guard lock(mLock);
  if (Agent* agent = AgentFor(id, bSafe)) agent->prefVelocity_ = Vector2(x, y);
}

void Simulator::setAgentPrintLog(int32_t id, bool printLog) {
  std::lock_guard lock(mLock);
  // Uses FindAgent rather than AgentFor, so an unmapped id is ignored without an assert in debug
  // builds too.
  if (Agent* agent = FindAgent(id)) agent->printAgentLog = printLog;
}

void Simulator::setAgentTraffic(int32_t id, float atten, float attenMin, int32_t maxAround, bool bSafe) {
  std::lock_guard lock(mLock);
  Agent* agent = AgentFor(id, bSafe);
  if (!agent) return;
  agent->trafficMaxNeighbors = maxAround;
  // For example, atten 1.5 is stored as 1 and attenMin -0.2 as 0. The neighbour count above is
  // stored unchanged.
  agent->trafficAttenVelocity = std::clamp(atten, 0.0f, 1.0f);
  agent->trafficMinAtten = std::clamp(attenMin, 0.0f, 1.0f);
}

bool Simulator::safeGetAgentPosAndPrefVelocity(int32_t id, Vector2& position, Vector2& prefVelocity) {
  // Both values are copied under one lock, so they belong to the same moment and not to two sides
  // of a worker's step.
  std::lock_guard lock(mLock);
  const Agent* agent = FindAgent(id);
  if (!agent) {
    position = Vector2();
    prefVelocity = Vector2();
    return false;
  }
  position = agent->position_;
  prefVelocity = agent->prefVelocity_;
  return true;
}

int32_t Simulator::getNumAgents() {
  std::lock_guard lock(mLock);
  return static_cast<int32_t>(agents_.size());
}

float Simulator::getGlobalTime() {
  std::lock_guard lock(mLock);
  return globalTime_;
}

void Simulator::setTimeStep(float timeStep) {
  std::lock_guard lock(mLock);
  timeStep_ = timeStep;
}

void Simulator::setMoveStep(float moveStep) {
  std::lock_guard lock(mLock);
  moveStep_ = moveStep;
}

void Simulator::setObstacleInfoList(std::vector<ObstacleInfo> infos) {
  std::lock_guard lock(mLock);
  obstacleInfoList_ = std::move(infos);
  // The current obstacles stay in force until the next step. Several calls before that step cost
  // one rebuild, from the last list given.
  needRebuildObstacles = true;
}

std::vector<ObstacleInfo> Simulator::getObstacleInfoList() {
  std::lock_guard lock(mLock);
  // Returns a copy, since a reference would be read after the lock is gone.
  return obstacleInfoList_;
}

void Simulator::updateDeleteAgent() {
  bool removed = false;
  // Walking from the back means an erase shifts only agents already visited, so none is skipped.
  for (size_t i = agents_.size(); i-- > 0;) {
    if (!agents_[i]->waitDelete) continue;
    agents_.erase(agents_.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  // The maps are rebuilt once after all erasures. With ids 1, 2, 3 and 2 removed, id 3 moves from
  // index 2 to index 1; the id counter is not lowered, so 2 is not handed out again.
  if (removed) RebuildIdMaps();
}

void Simulator::RebuildIdMaps() {
  agentIdToIndexDict.clear();
  agentIndexToIdDict.clear();
  for (size_t i = 0; i < agents_.size(); ++i) {
    agentIdToIndexDict[agents_[i]->id_] = static_cast<int32_t>(i);
    agentIndexToIdDict.push_back(agents_[i]->id_);
  }
}

// Each vertex is compared with the last one kept, then the tail is trimmed while it coincides with
// the front. (0,0), (0,0), (1,0), (0,0) becomes (0,0), (1,0). Squared distances are compared with
// the squared epsilon, which saves the square root.
std::vector<Vector2> Simulator::DropRepeatedVertices(const std::vector<Vector2>& vertices) {
  constexpr float kSameSq = RVO_EPSILON * RVO_EPSILON;
  std::vector<Vector2> kept;
  kept.reserve(vertices.size());
  for (const Vector2& v : vertices)
    if (kept.empty() || RVOMath::absSq(v - kept.back()) > kSameSq) kept.push_back(v);
  while (kept.size() >= 2 && RVOMath::absSq(kept.back() - kept.front()) <= kSameSq) kept.pop_back();
  return kept;
}

// Appends one closed polygon; the obstacle tree does not include it until processObstacles runs.
// If the list already holds 4 vertices, a triangle takes ids 4, 5 and 6 and the call returns 4.
int32_t Simulator::addObstacle(const std::vector<Vector2>& polygon) {
  // A repeated vertex would make a zero edge, whose direction is not a number.
  const std::vector<Vector2> vertices = DropRepeatedVertices(polygon);
  if (vertices.size() < 2) return -1;
  const size_t obstacleNo = obstacles_.size();
  const size_t n = vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t next = i == n - 1 ? 0 : i + 1;
    const size_t prev = i == 0 ? n - 1 : i - 1;
    auto obstacle = std::make_unique<Obstacle>();
    obstacle->point_ = vertices[i];
    obstacle->direction_ = RVOMath::normalize(vertices[next] - vertices[i]);
    // In the counter-clockwise corner (0,0), (1,0), (1,1) leftOf gives 1, so the vertex is convex;
    // the clockwise corner (0,0), (0,1), (1,1) gives -1. A straight run gives 0 and counts as
    // convex, as do both ends of a two-vertex wall.
    obstacle->convex_ = n == 2 || RVOMath::leftOf(vertices[prev], vertices[i], vertices[next]) >= 0.0f;
    obstacle->id_ = static_cast<int32_t>(obstacles_.size());
    obstacles_.push_back(std::move(obstacle));
  }
  // The ring: each vertex linked to its neighbours, the last back to the first.
  for (size_t i = 0; i < n; ++i) {
    // Linking needs a second pass because a vertex's successor does not exist while it is being
    // made. The raw pointers survive growth of the list, as each obstacle has its own allocation.
    obstacles_[obstacleNo + i]->next_ = obstacles_[obstacleNo + (i + 1) % n].get();
    obstacles_[obstacleNo + i]->previous_ = obstacles_[obstacleNo + (i + n - 1) % n].get();
  }
  return static_cast<int32_t>(obstacleNo);
}

void Simulator::processObstacles() { kdTree_.buildObstacleTree(); }

void Simulator::rebuildObstacles() {
  if (!needRebuildObstacles) return;
  needRebuildObstacles = false;
  // The tree goes before the obstacles it was built over. It is built again below even when no
  // description is working, so it matches an empty list too.
  kdTree_.obstacleTree_.reset();
  obstacles_.clear();
  for (const ObstacleInfo& info : obstacleInfoList_)
    if (info.obstacleWorking) addObstacle(info.polygonVerts);
  processObstacles();
}

void Simulator::doStep() {
  std::lock_guard lock(mLock);
  StepLocked();
}

void Simulator::StepLocked() {
  // Obstacles and deletions are settled first, so the agent tree is built from the list this step
  // will use.
  rebuildObstacles();
  updateDeleteAgent();
  kdTree_.buildAgentTree();
  // Velocities are chosen for everyone before anyone moves; moving inside this loop would let
  // later agents react to neighbours already at their new positions.
  for (const auto& agent : agents_) {
    agent->computeNeighbors();
    agent->computeNewVelocity();
  }
  for (const auto& agent : agents_) agent->update();
  addGlobalTime();
}

}  // namespace RVO
