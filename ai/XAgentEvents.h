#pragma once
// One-shot events of crowd agents: each watches its agent every frame and, once its condition
// holds, calls a script function and is removed. Events are pooled per crowd and reused by any
// agent of it. Main thread only.
//
// A script called by an event may register or remove events, or destroy the agent, its event
// list or its crowd. The per-frame walk holds the lists it walks for the pass, checks each
// fired event by identity before taking it out, and stops once its event list is destroyed;
// an event registered during the walk is first tested on the next frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/script/ScriptState.h"
#include "engine/Object.h"
#include "engine/Vector.h"
#include "foundation/XLog.h"

class XAIMoveAgent;

class XAgentBaseEvent {
 public:
  virtual ~XAgentBaseEvent() = default;

  // Releases the script function if one is held and forgets the owner.
  virtual void Destroy();
  // Takes the agent as owner when it has none; true when the event fires (never, here).
  virtual bool OnUpdate(XAIMoveAgent* owner);
  virtual void CallLuaFunc() {}

  XAIMoveAgent* evtBehav() const { return _evtBehav.Get(); }
  const script::LuaFunctionPtr& evtLuaFunc() const { return _evtLuaFunc; }
  // A different function releases the one held before.
  void set_evtLuaFunc(script::LuaFunctionPtr func);

  engine::Ref<XAIMoveAgent> _evtBehav;  // tests dead once the agent is destroyed
  script::LuaFunctionPtr _evtLuaFunc;
};

// Fires when its agent comes within 0.3 units of evtPos.
class XAgentWayCurveEvent : public XAgentBaseEvent {
 public:
  void Destroy() override;
  bool OnUpdate(XAIMoveAgent* owner) override;
  // Calls the function with (wayTag, nodeIndex, curveIndex, the owner's position) and releases it.
  void CallLuaFunc() override;

  std::string wayTag;
  int32_t nodeIndex = -1;
  int32_t curveIndex = -1;
  engine::Vector3 evtPos;
};

// The pool of free events of one crowd, by event type.
class XAgentEvtFactory {
 public:
  template <class T>
  std::shared_ptr<T> TakeEvtOut() {
    auto& stack = typeEvtWorkers[std::type_index(typeid(T))];
    if (stack.empty()) stack.push_back(std::make_shared<T>());
    std::shared_ptr<XAgentBaseEvent> event = std::move(stack.back());
    stack.pop_back();
    return std::static_pointer_cast<T>(event);
  }
  template <class T>
  void GiveEvtBack(std::shared_ptr<T> event) {
    GiveEvtBack(std::type_index(typeid(T)), std::move(event));
  }
  void GiveEvtBack(std::type_index type, std::shared_ptr<XAgentBaseEvent> event) {
    typeEvtWorkers[type].push_back(std::move(event));
  }
  // Pooled events hold no script function and no owner.
  void Clear() { typeEvtWorkers.clear(); }
  void Destroy() { Clear(); }

  std::map<std::type_index, std::vector<std::shared_ptr<XAgentBaseEvent>>> typeEvtWorkers;
};

// The event list of one agent.
class XAgentBaseEvtMgr {
 public:
  using EventList = std::vector<std::shared_ptr<XAgentBaseEvent>>;
  using EventMap = std::map<std::type_index, std::shared_ptr<EventList>>;

  virtual ~XAgentBaseEvtMgr() = default;

  // The pool is held weakly: it goes with its crowd.
  void SetEvtFactory(const std::shared_ptr<XAgentEvtFactory>& factory) { evtFactory = factory; }

  template <class T>
  std::shared_ptr<T> CreateEvent() {
    if (!useEvtFactory) return std::make_shared<T>();
    std::shared_ptr<XAgentEvtFactory> factory = evtFactory.lock();
    if (!factory) {
      XLog::LogError("XAgentBaseEvtMgr.CreateEvent | evt factory is empty");
      return nullptr;
    }
    return factory->TakeEvtOut<T>();
  }
  template <class T>
  int32_t GetTypeEvtCount() const {
    if (!typeEvents) return 0;
    auto it = typeEvents->find(std::type_index(typeid(T)));
    return it == typeEvents->end() ? 0 : static_cast<int32_t>(it->second->size());
  }
  template <class T>
  bool IsTypeEvtEnough(int32_t limitEvtCnt) const {
    return limitEvtCnt > 0 && GetTypeEvtCount<T>() >= limitEvtCnt;
  }
  template <class T>
  bool RegistEvent(std::shared_ptr<T> event) {
    return RegistEvent(std::type_index(typeid(T)), std::move(event));
  }
  virtual bool RegistEvent(std::type_index type, std::shared_ptr<XAgentBaseEvent> event);

  // The per-frame check: events whose condition holds are taken out, last first, and called.
  virtual void OnUpdate(XAIMoveAgent* owner);
  // Destroys the event and returns it to the pool.
  void RemoveEvent(std::type_index type, const std::shared_ptr<XAgentBaseEvent>& event);
  // Destroys every registered event (they do not go back to the pool) and drops the lists.
  void Destroy();
  bool IsDestroyed() const { return mDestroyed; }

  std::shared_ptr<EventMap> typeEvents = std::make_shared<EventMap>();
  std::vector<int32_t> delEvents;
  bool useEvtFactory = true;
  std::weak_ptr<XAgentEvtFactory> evtFactory;

 private:
  bool mDestroyed = false;
};

class XAIMoveAgentEvtMgr : public XAgentBaseEvtMgr {
 public:
  // False when the agent already has limitEvtCnt way-curve events (0 or less: no limit) or no
  // event can be made.
  bool EventReg_WayCurve(int32_t limitEvtCnt, const std::string& wayTag, int32_t nodeIndex, int32_t curveIndex,
                         engine::Vector3 evtPos, script::LuaFunctionPtr evtLuaFunc);
};
