#pragma once
// The crowd style that moves agents by reciprocal velocity avoidance on the world's x-z plane:
// the bridge between a crowd manager and the avoidance simulator of its tag. It inserts and
// removes agents, passes their parameters and preferred velocities in, copies the simulated
// positions back every frame, turns static obstacles into polygons, and steps the simulator once
// per frame, by a timed routine or on a worker thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>

#include "ai/XAIStyleBaseMgr.h"
#include "engine/Coroutine.h"

namespace RVO {
class Simulator;
}
class XAIMoveThreadMgr;
class XAIStyleRVO2DAgentParam;

class XAIStyleRVO2DMgr : public XAIStyleBaseMgr {
 public:
  XAIStyleRVO2DMgr();
  ~XAIStyleRVO2DMgr() override;

  // The simulator and the move-thread owner of the crowd's tag, fetched on first use; null while
  // the tag is empty.
  std::shared_ptr<RVO::Simulator> simulatorInstance();
  std::shared_ptr<XAIMoveThreadMgr> styleThreadMgr();

  bool IsAIStyleValid() override;
  bool OnAIStyleAwake() override;
  bool OnAIStyleEnable(bool enable) override;
  void OnAIStyleDestroy() override;
  void OnAppPause(bool pauseStatus) override;
  bool OnAIAgentInsert(XAIMoveAgent* agent, XAIMoveMeta* meta) override;
  bool OnAIAgentRemove(XAIMoveAgent* agent) override;
  bool OnAIAgentModify(XAIMoveAgent* agent, XAIMoveMeta* meta) override;
  bool OnAIAgentFreeze(XAIMoveAgent* agent, bool freeze) override;
  bool OnAIAgentMove(XAIMoveAgent* agent) override;
  bool OnAIStyleUpdate(float deltaTime) override;
  bool ApplyStyleParam() override;
  bool ApplyParamToAllAgents() override;
  bool Test() override { return IsAIStyleValid(); }
  void ObstaclesApply() override;

  void DestroyAIStyleCoroutine();
  void DestroyAIStyleThreadMgr();
  void PauseAIStyleThreadMgr(bool pause);
  void InsertRVOByAgent(XAIMoveAgent* agent);
  void RemoveRVOByAgent(XAIMoveAgent* agent);
  void DoStepUpdate();
  engine::Task CoStepUpdate(float stepTime);
  bool IsStepRoutineRunning() const { return static_cast<bool>(_CoStepUpdate); }

  // The seed of the generators of styles made from now on; nothing: seeded by the platform.
  static void SetRandomSeed(std::optional<uint64_t> seed);

  std::shared_ptr<RVO::Simulator> _simulatorInstance;
  std::shared_ptr<XAIMoveThreadMgr> _styleThreadMgr;
  bool aiStyleAwaked = false;
  std::mt19937_64 sysRandom;
  engine::Coroutine _CoStepUpdate;

 private:
  // A uniform draw in [0, 1).
  double NextRandom();
  void PassAgentParam(RVO::Simulator& simulator, int32_t id, const XAIStyleRVO2DAgentParam& param);
};
