#pragma once
// The crowd style that moves agents as a flock in three dimensions: each agent is pushed away
// from close neighbours, pulled toward its move target, pulled toward the centre of the others
// when it strays, and in flocking mode pushed by a random force renewed at random intervals; its
// velocity turns toward the sum at a bounded rate. It works on the agents' movement records
// inside the manager's late update; each agent copies its record onto its object in its own
// update of the next frame. Main thread only.

#include "ai/XAIStyleBaseMgr.h"
#include "ai/XAIStyleFlockReynoldParam.h"

class XAIStyleFlockReynoldMgr : public XAIStyleBaseMgr {
 public:
  bool OnAIStyleUpdate(float deltaTime) override;
  bool OnAIAgentMove(XAIMoveAgent* agent) override;
  bool ApplyParamToAllAgents() override;
  void OnAIStyleDestroy() override {}

  // One sub-step over every registered agent in list order: later agents see the new positions
  // of earlier ones.
  void StepOnUpdate(float deltaTime);
  void CalcMetaDeltaByStyle(XAIMoveAgent* agent, XAIMoveMeta* record, XAIStyleFlockReynoldMeta* state,
                            float deltaTime);
  void CalcMetaSeparation(XAIMoveAgent* agent, XAIMoveMeta* record, XAIStyleFlockReynoldMeta* state);
  void CalcMetaAlignment(XAIMoveAgent* agent, XAIMoveMeta* record, XAIStyleFlockReynoldMeta* state);
  void CalcMetaFlocking(XAIMoveAgent* agent, XAIMoveMeta* record, XAIStyleFlockReynoldMeta* state);
  void CalcMetaRandom(XAIMoveAgent* agent, XAIMoveMeta* record, XAIStyleFlockReynoldMeta* state);
};
