#pragma once
// One disc-shaped agent of the avoidance simulator. Each step it gathers its nearest obstacle
// edges and agents, builds one ORCA half-plane per neighbour and solves for the velocity nearest
// its preferred one inside them and its speed limit (optimal reciprocal collision avoidance).
//
// On top of the published method: a one-sided neighbour filter by collider layer and priority, a
// mass that shifts the share of avoidance between two agents, a list of touching neighbours that
// slows crowded agents down, a guard against a solved velocity that is not a number, and the
// simulator's move step in the collision case and in the position update.
//
// Everything here runs inside a simulator step, under the simulator's lock.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ai/RVOMath.h"
#include "ai/RVOObstacle.h"
#include "ai/XAIMoveTypes.h"

namespace RVO {

class Simulator;

class Agent {
 public:
  explicit Agent(Simulator* simulator) : simulatorInstance(simulator) {}

  // The three operations of a step, in this order for every agent.
  void computeNeighbors();
  void computeNewVelocity();
  void update();

  // Called by the k-d tree queries. A refused agent takes no slot and shrinks no range.
  void insertAgentNeighbor(const Agent* agent, float& rangeSq);
  void insertObstacleNeighbor(const Obstacle* obstacle, float rangeSq);
  // The touching neighbours, taken from agentNeighbors_ (nearest first).
  void collectTrafficNeighbors();

  // Whether this agent avoids `other` (false for null and for itself).
  bool OnInsertAgentNeighbor(const Agent* other) const;
  // The squared distance within which `other` counts as touching.
  float calcAgentNeighborRange(const Agent* other) const;
  // This agent's velocity as the other sees it, its share of the avoidance (massRatio) and the
  // relative velocity, weighted by the two masses.
  Vector2 OnRelativeVelocityByNeighborWithMass(const Agent* other, Vector2& relativeVelocity, float& massRatio);

  // The solver.
  static bool linearProgram1(const std::vector<Line>& lines, size_t lineNo, float radius, const Vector2& optVelocity,
                             bool directionOpt, Vector2& result);
  static size_t linearProgram2(const std::vector<Line>& lines, float radius, const Vector2& optVelocity,
                               bool directionOpt, Vector2& result);
  static void linearProgram3(const std::vector<Line>& lines, size_t numObstLines, size_t beginLine, float radius,
                             Vector2& result);

  // "[agentId(id)] | message" as a warning, while printAgentLog is on.
  void PrintAgentLog(const std::string& message) const;

  std::vector<std::pair<float, const Agent*>> agentNeighbors_;  // nearest first
  std::vector<std::pair<float, const Obstacle*>> obstacleNeighbors_;
  std::vector<Line> orcaLines_;  // obstacle lines first
  Vector2 position_;
  Vector2 prefVelocity_;
  Vector2 velocity_;
  int32_t id_ = 0;
  int32_t maxNeighbors_ = 0;
  float maxSpeed_ = 0.0f;
  float neighborDist_ = 0.0f;
  float radius_ = 0.0f;
  float timeHorizon_ = 0.0f;
  float timeHorizonObst_ = 0.0f;
  Vector2 newVelocity_;
  Simulator* simulatorInstance = nullptr;
  bool waitDelete = false;
  bool printAgentLog = false;
  XAIStyleRVO2DLayer colliderLayer = XAIStyleRVO2DLayer::Default;
  XAIStyleRVO2DLayer colliderWith = XAIStyleRVO2DLayer::All;
  int32_t colliderPriority = 0;
  float colliderMass = 0.0f;
  int32_t trafficMaxNeighbors = 0;
  float trafficMinAtten = 0.2f;
  float trafficAttenVelocity = 0.5f;
  std::vector<std::pair<float, const Agent*>> trafficAgentNeighbors;

 private:
  void AddObstacleLines(float invTimeHorizonObst);
};

}  // namespace RVO
