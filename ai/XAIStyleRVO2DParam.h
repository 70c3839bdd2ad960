#pragma once
// The settings of the avoidance style: the crowd's (stepping mode, step time, move step and the
// agent template) and each agent's own, plus the static obstacle records of a crowd.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/XAIMoveTypes.h"
#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/Vector.h"

class XAIStyleRVO2DAgentParam {
 public:
  float neighborDist = 15.0f;
  int32_t maxNeighbors = 10;
  float timeHorizon = 5.0f;
  float timeHorizonObst = 2.0f;
  float radius = 1.0f;
  float maxSpeed = 1.0f;
  engine::Vector2 velocity;
  bool printAgentLog = false;
  XAIStyleRVO2DLayer colliderLayer = XAIStyleRVO2DLayer::Default;
  XAIStyleRVO2DLayer colliderWith = XAIStyleRVO2DLayer::All;
  int32_t colliderPriority = 0;
  float colliderMass = 0.0f;  // above 1 weights the avoidance
  int32_t trafficMaxNeighbors = 0;
  float trafficAttenVelocity = 0.5f;
  float trafficMinAtten = 0.2f;
  bool autoFaceDir = true;
  float stopRadius = 0.5f;  // 0 or less: never arrives
  float stopMass = 2.0f;
  float stopRadius_default = 0.5f;
  bool freeze = false;

  void CopyAgentParam(const XAIStyleRVO2DAgentParam& other) { *this = other; }
};

class XAIStyleRVO2DParam {
 public:
  float runtimeStep = 0.033f;  // simulated seconds per step, and the wait between timed steps
  float moveStep = 1.0f;
  int32_t stepRunCount = 30;    // above 0: the timed routine
  int32_t stepThreadCount = 0;  // above 0: the worker thread (always one)
  XAIStyleRVO2DAgentParam agentParam;
};

// A static obstacle of a crowd: a box collider's top face or the first way of a way curve.
class XAIMoveObstacle {
 public:
  // The stored node positions of a way-curve component's first way, or nothing when it has no
  // first way. The way-curve code installs the reader at start-up; without one a way curve
  // yields no vertices.
  using WayNodesReader = std::function<std::optional<std::vector<engine::Vector3>>(const engine::Behaviour&)>;
  static void SetWayNodesReader(WayNodesReader reader);
  static std::optional<std::vector<engine::Vector3>> ReadWayNodes(const engine::Behaviour& wayCurve);

  std::optional<std::string> obstacleTag;
  engine::Ref<engine::BoxCollider> obstacleCollider;
  engine::Ref<engine::Behaviour> obstacleMeta;  // the way-curve component
  bool obstacleBounding = false;  // keep agents inside instead of outside
  bool obstacleWorking = false;

  bool IsValidObstacle() const {
    return obstacleTag && !obstacleTag->empty() && (obstacleCollider || obstacleMeta);
  }
};
