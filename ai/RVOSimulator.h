#pragma once
// The avoidance simulator of one crowd tag: its agents (addressed by ids mapped to list
// positions), static polygon obstacles rebuilt from their descriptions on demand, the two k-d
// trees, and the step that moves every agent by optimal reciprocal collision avoidance.
//
// Simulators live in a process-wide table by tag, held by shared ownership: whoever steps or
// reads a simulator keeps it alive for that time, even when its tag leaves the table.
//
// Threads: the main thread (the avoidance style) and, in worker mode, the crowd's one worker.
// Every public operation takes the simulator's lock for its own duration; the worker's step holds
// it for the whole step. No other lock is taken while it is held.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ai/RVOAgent.h"
#include "ai/RVOKdTree.h"
#include "ai/RVOMath.h"
#include "ai/RVOObstacle.h"
#include "ai/XAIMoveTypes.h"

namespace RVO {

class Simulator {
 public:
  static constexpr int32_t kMaxAgentId = 2147483646;

  Simulator();
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // ---- the table (main thread, and the worker's lookup) ----
  // Null for an empty tag; otherwise the tag's simulator, made (cleared, tagged) when missing.
  static std::shared_ptr<Simulator> GetInstance(std::string_view tag);
  // The tag's simulator when it exists; never makes one (a worker must not bring back the
  // simulator of a crowd that went away).
  static std::shared_ptr<Simulator> FindInstance(std::string_view tag);
  // False for an empty tag; otherwise whether the tag was removed. The simulator is not cleared.
  static bool DelInstance(std::string_view tag);

  // Back to the state of a new simulator: no agents, obstacles or descriptions, ids from 1 again,
  // no default agent, time step 0.1, move step 1, clock 0.
  void Clear();

  // ---- agents ----
  void setAgentDefaults(float neighborDist, int32_t maxNeighbors, float timeHorizon, float timeHorizonObst,
                        float radius, float maxSpeed, const Vector2& velocity);
  // The new agent's id (1, 2, 3 ... never reused until Clear); -1 without defaults or once the
  // ids are used up.
  int32_t addAgent(float x, float y);
  // Marks the agent; it leaves the list at the start of the next step. Ids of 0 or less are ignored.
  void delAgent(int32_t id, bool bSafe);
  // Mapped, in range and not marked for deletion.
  bool containAgentId(int32_t id);
  void setAgentInfo(int32_t id, float neighborDist, int32_t maxNeighbors, float timeHorizon, float timeHorizonObst,
                    float radius, float maxSpeed, const Vector2& velocity, bool bSafe);
  void setAgentColliderLayer(int32_t id, XAIStyleRVO2DLayer colliderLayer, XAIStyleRVO2DLayer colliderWith,
                             int32_t colliderPriority, bool bSafe);
  void setAgentMass(int32_t id, float mass, bool bSafe);
  void setAgentPrefVelocity(int32_t id, float x, float y, bool bSafe);
  void setAgentPrintLog(int32_t id, bool printLog);
  // atten and attenMin are clamped to [0, 1].
  void setAgentTraffic(int32_t id, float atten, float attenMin, int32_t maxAround, bool bSafe);
  // False with two zero vectors when the id is not mapped (an agent marked for deletion is still
  // reported until the next step).
  bool safeGetAgentPosAndPrefVelocity(int32_t id, Vector2& position, Vector2& prefVelocity);
  // Agents marked for deletion included.
  int32_t getNumAgents();

  // ---- time ----
  float getGlobalTime();
  void setTimeStep(float timeStep);
  void setMoveStep(float moveStep);

  // ---- obstacles ----
  // Replaces the descriptions; the next step turns the working ones into obstacles.
  void setObstacleInfoList(std::vector<ObstacleInfo> infos);
  std::vector<ObstacleInfo> getObstacleInfoList();

  // ---- the step ----
  // Obstacle rebuild, deferred deletion, agent tree, neighbours and new velocities of every agent,
  // moves, clock; under the lock.
  void doStep();
  // The same step for a caller that holds Lock() (the worker).
  void StepLocked();

  std::mutex& Lock() const { return mLock; }

  // ---- the parts of a step, for callers that hold Lock() ----
  // The index of the polygon's first vertex; -1 for fewer than two vertices. Consecutive
  // vertices within RVO_EPSILON of each other (the last and the first included) count once.
  int32_t addObstacle(const std::vector<Vector2>& polygon);
  static std::vector<Vector2> DropRepeatedVertices(const std::vector<Vector2>& vertices);
  void rebuildObstacles();
  void processObstacles();
  void updateDeleteAgent();
  void addGlobalTime() { globalTime_ += timeStep_; }
  // The agent of a mapped id, or null.
  Agent* FindAgent(int32_t id);

  // State, guarded by Lock().
  std::vector<std::unique_ptr<Agent>> agents_;
  std::vector<std::unique_ptr<Obstacle>> obstacles_;
  KdTree kdTree_;
  float timeStep_ = 0.1f;
  std::unique_ptr<Agent> defaultAgent_;
  float globalTime_ = 0.0f;
  std::vector<ObstacleInfo> obstacleInfoList_;
  bool needRebuildObstacles = false;
  int32_t simulatorMaxAgentId = 0;
  std::unordered_map<int32_t, int32_t> agentIdToIndexDict;
  std::vector<int32_t> agentIndexToIdDict;  // list position -> id
  std::string simulatorTag;
  float moveStep_ = 1.0f;

 private:
  void ClearLocked();
  // The agent of an id for an operation with the safe flag: null when the id is not mapped; a
  // missing id in the unsafe form is a caller's error (asserted in debug builds).
  Agent* AgentFor(int32_t id, bool bSafe);
  void RebuildIdMaps();

  mutable std::mutex mLock;
};

}  // namespace RVO
