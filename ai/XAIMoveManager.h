#pragma once
// The component that owns one crowd: its agents in registration order with their movement
// records, one style object per movement style, and the forwarding of agent events and frame
// steps to the style currently selected. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/XAIMoveMeta.h"
#include "ai/XAIMoveTypes.h"
#include "ai/XAIStyleBaseMgr.h"
#include "ai/XAIStyleFlockReynoldParam.h"
#include "ai/XAIStyleRVO2DParam.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XAgentEvtFactory;
class XAIMoveAgent;

class XAIMoveManager : public engine::MonoBehaviour {
 public:
  XAIMoveManager();
  ~XAIMoveManager() override;

  bool printLog = false;
  std::string aiMgrTag;
  XAIStyle _aiMgrStyle = XAIStyle::None;
  XAIStyle __aiMgrStyle = XAIStyle::None;
  XAIStyleFlockReynoldParam flockReynoldParam;
  XAIStyleRVO2DParam rvo2DParam;
  std::vector<XAIMoveObstacle> aiMoveObstacles;
  std::map<XAIStyle, std::shared_ptr<XAIStyleBaseMgr>> _aiStyleDict;
  std::shared_ptr<XAgentEvtFactory> _agentEvtFactory;
  int32_t moveAgentMaxId = 0;
  std::vector<engine::Ref<XAIMoveAgent>> moveAgentList;
  std::vector<std::shared_ptr<XAIMoveMeta>> moveMetaList;
  uint8_t _button1 = 0;

  // The current style; assigning the value last assigned changes nothing.
  XAIStyle aiMgrStyle() const { return _aiMgrStyle; }
  void set_aiMgrStyle(XAIStyle style);
  std::map<XAIStyle, std::shared_ptr<XAIStyleBaseMgr>>& aiStyleDict() { return _aiStyleDict; }
  // The crowd's event pool, made on first use.
  std::shared_ptr<XAgentEvtFactory> agentEvtFactory();

  XAIStyleBaseMgr* FindAIStyle(XAIStyle style);
  XAIStyleBaseMgr* GetCurAIStyle();
  // The existing style object of that key when it is a T; otherwise a new T under the key.
  template <class T>
  T* AddAIStyle(XAIStyle style) {
    auto it = _aiStyleDict.find(style);
    if (it != _aiStyleDict.end())
      if (T* existing = dynamic_cast<T*>(it->second.get())) return existing;
    auto created = std::make_shared<T>();
    created->SetXAIMoveMgr(this);
    created->aiStyle = style;
    T* raw = created.get();
    _aiStyleDict[style] = std::move(created);
    return raw;
  }
  void OnAiStyleDictCreate();

  XAIMoveMeta* OnAIAgentInsert(XAIMoveAgent* agent);
  bool OnAIAgentRemove(XAIMoveAgent* agent);
  void OnAIAgentModify(XAIMoveAgent* agent, XAIMoveMeta* meta);
  void OnAIAgentFreeze(XAIMoveAgent* agent, bool freeze);
  void OnAIAgentMove(XAIMoveAgent* agent);
  XAIMoveMeta* FindAIAgentMeta(const XAIMoveAgent* agent);

  void ApplyParamToAllAgents();
  void ApplyStyleParam();
  void Test();
  void ObstaclesApply();

  float GetRVO2DSpeed() const { return rvo2DParam.agentParam.maxSpeed * (1.0f / rvo2DParam.runtimeStep); }
  std::shared_ptr<XAIStyleBaseMeta> NewAIStyleMeta(XAIStyle style) const;
  XAIStyleBaseMeta* GetAIStyleMeta(XAIMoveMeta& meta);

  void PrintLog(const std::string& text) { (void)text; }
  void OnAIMgrStyleChange() {}
  void OnZelmoraPause(bool pauseStatus);

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  bool mPauseAdded = false;
};

// A marker component without behaviour.
class XAIMoveTest : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<XAIMoveTest>(); }
};
