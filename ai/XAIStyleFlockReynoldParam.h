#pragma once
// The settings of the flocking style (the crowd's and each agent's) and the flocking state of
// one agent.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/XAIMoveMeta.h"
#include "ai/XAIMoveTypes.h"
#include "engine/Vector.h"

class XAIStyleFlockReynoldAgentParam {
 public:
  XAIStyleFlockReynold moveStyle = XAIStyleFlockReynold::Flocking;
  float moveSpeed = 2.0f;    // the least speed of a moving agent
  float rotateSpeed = 10.0f;  // radians per second; 0 or less: no steering
  float randomRangeMin = 5.0f;
  float randomRangeMax = 10.0f;
  float randomForce = 2.0f;
  float separateRange = 5.0f;
  float separateForce = 5.0f;
  float alignRange = 30.0f;
  float alignForce = 20.0f;
  float centerRange = 30.0f;
  float centerForce = 5.0f;
  float limitWorldPosMinY = 0.0f;  // 0: none
  float limitWorldPosMaxY = 0.0f;
  engine::Vector3 limit2DWorldFlag;  // a non-zero component: no steering along that axis
  engine::Vector2 limit2DWorldPosX{0, 1};  // x non-zero: that coordinate is fixed to y
  engine::Vector2 limit2DWorldPosY{0, 1};
  engine::Vector2 limit2DWorldPosZ{0, 1};

  void CopyAgentParam(const XAIStyleFlockReynoldAgentParam& other) { *this = other; }
};

class XAIStyleFlockReynoldParam {
 public:
  int32_t updateStepCount = 1;  // sub-steps per frame
  XAIStyleFlockReynoldAgentParam agentParam;
};

class XAIStyleFlockReynoldMeta : public XAIStyleBaseMeta {
 public:
  std::vector<std::shared_ptr<XAIStyleFlockReynoldMeta>> neighbours;
  std::vector<std::shared_ptr<XAIStyleFlockReynoldMeta>> collisions;
  engine::Vector3 otherSumPos;
  float randomLastRange = 0.0f;
  float randomLastTime = 0.0f;  // game time of the last draw; 0 before the first
  engine::Vector3 randomDelta;
  engine::Vector3 separateDelta;
  engine::Vector3 alignDelta;
  engine::Vector3 centerDelta;
  engine::Vector3 finalDelta;  // the velocity
};
