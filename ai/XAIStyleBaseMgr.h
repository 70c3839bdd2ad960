#pragma once
// The base of a crowd's movement styles. Every operation that does work first checks that the
// crowd's current style is the one this object was made for, so only that style ever acts.

#include "ai/XAIMoveTypes.h"
#include "engine/Object.h"

class XAIMoveAgent;
class XAIMoveManager;
class XAIMoveMeta;

class XAIStyleBaseMgr {
 public:
  virtual ~XAIStyleBaseMgr() = default;

  virtual bool IsAIStyleValid();
  virtual void OnAIStyleDestroy() {}
  virtual bool OnAIStyleAwake() { return IsAIStyleValid(); }
  virtual bool OnAIStyleEnable(bool enable) {
    (void)enable;
    return IsAIStyleValid();
  }
  virtual void OnAppPause(bool pauseStatus) { (void)pauseStatus; }
  virtual bool OnAIStyleUpdate(float deltaTime) {
    (void)deltaTime;
    return IsAIStyleValid();
  }
  virtual bool OnAIAgentModify(XAIMoveAgent* agent, XAIMoveMeta* meta) {
    (void)agent, (void)meta;
    return IsAIStyleValid();
  }
  virtual bool OnAIAgentFreeze(XAIMoveAgent* agent, bool freeze) {
    (void)agent, (void)freeze;
    return IsAIStyleValid();
  }
  virtual bool OnAIAgentRemove(XAIMoveAgent* agent) {
    (void)agent;
    return IsAIStyleValid();
  }
  virtual bool OnAIAgentInsert(XAIMoveAgent* agent, XAIMoveMeta* meta) {
    (void)agent, (void)meta;
    return IsAIStyleValid();
  }
  virtual bool OnAIAgentMove(XAIMoveAgent* agent) {
    (void)agent;
    return IsAIStyleValid();
  }
  virtual bool ApplyParamToAllAgents() { return IsAIStyleValid(); }
  virtual bool ApplyStyleParam() { return IsAIStyleValid(); }
  virtual bool Test() { return IsAIStyleValid(); }
  virtual void ObstaclesApply() {}

  void SetXAIMoveMgr(XAIMoveManager* manager);

  engine::Ref<XAIMoveManager> aiMoveMgr;  // tests dead once the manager is destroyed
  XAIStyle aiStyle = XAIStyle::None;
};
