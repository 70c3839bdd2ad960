/*
 * Keeps an agent's pending events in lists by type, tests them on each update and calls the script
 * function of those that fire, once, before dropping them or giving them back to a factory.
 * EventReg_WayCurve adds events that fire near a point. A called script may add or remove events
 * or destroy the manager itself, so OnUpdate works on copies and rechecks mDestroyed around each
 * call.
 */
#include "ai/XAgentEvents.h"

#include <algorithm>
#include <exception>

#include "ai/XAIMoveAgent.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Transform.h"

// ---------------------------------------------------------------- events

void XAgentBaseEvent::Destroy() {
  // Released only while alive, since the function may already have been released elsewhere.
  if (_evtLuaFunc && _evtLuaFunc->IsAlive()) _evtLuaFunc->Release();
  _evtLuaFunc.reset();
  _evtBehav = nullptr;
}

bool XAgentBaseEvent::OnUpdate(XAIMoveAgent* owner) {
  // Bound on the first update only; Destroy clears it, so a reused event binds to its next owner.
  if (!_evtBehav) _evtBehav = engine::Ref<XAIMoveAgent>(owner);
  return false;
}

void XAgentBaseEvent::set_evtLuaFunc(script::LuaFunctionPtr func) {
  // Setting the same function again must not release it, or the event would keep a dead one.
  if (func == _evtLuaFunc) return;
  if (_evtLuaFunc && _evtLuaFunc->IsAlive()) _evtLuaFunc->Release();
  _evtLuaFunc = std::move(func);
}

void XAgentWayCurveEvent::Destroy() { XAgentBaseEvent::Destroy(); }

bool XAgentWayCurveEvent::OnUpdate(XAIMoveAgent* owner) {
  // Records the owner that CallLuaFunc needs later.
  XAgentBaseEvent::OnUpdate(owner);
  return owner && engine::Vector3::Distance(owner->transform()->position(), evtPos) < 0.3f;
}

void XAgentWayCurveEvent::CallLuaFunc() {
  XAIMoveAgent* owner = evtBehav();
  if (!owner) {
    XLog::LogError("[XAgentWayCurveEvent.CallLuaFunc] evtBehav is empty");
    return;
  }
  // Held for the call: the script may destroy the owner or reach this event again.
  script::LuaFunctionPtr func = _evtLuaFunc;
  const engine::Vector3 position = owner->transform()->position();
  try {
    XLuaCallUtil::CallFunction(true, func, wayTag, nodeIndex, curveIndex, position);
    // Compared first because the script may have installed another function, which must stay. If
    // the call throws, the field is kept and Destroy releases the function if it is still alive.
    if (_evtLuaFunc == func) _evtLuaFunc.reset();  // released by the call
  } catch (const std::exception& error) {
    XLog::LogError("[XAgentWayCurveEvent.CallLuaFunc] ", error.what());
  }
}

// ---------------------------------------------------------------- event list

bool XAgentBaseEvtMgr::RegistEvent(std::type_index type, std::shared_ptr<XAgentBaseEvent> event) {
  if (!typeEvents) typeEvents = std::make_shared<EventMap>();
  std::shared_ptr<EventList>& list = (*typeEvents)[type];
  if (!list) list = std::make_shared<EventList>();
  list->push_back(std::move(event));
  return true;
}

void XAgentBaseEvtMgr::OnUpdate(XAIMoveAgent* owner) {
  std::shared_ptr<EventMap> map = typeEvents;
  if (!map || map->empty()) return;
  // The lists as they are now; a type added by a script during the pass waits for the next one.
  std::vector<std::pair<std::type_index, std::shared_ptr<EventList>>> lists(map->begin(), map->end());
  for (auto& [type, list] : lists) {
    // Only the events present before any call of this list are tested.
    const size_t count = list->size();
    delEvents.clear();
    for (size_t i = 0; i < count && i < list->size(); ++i) {
      std::shared_ptr<XAgentBaseEvent> event = (*list)[i];
      if (event->OnUpdate(owner)) delEvents.push_back(static_cast<int32_t>(i));
    }
    std::vector<std::shared_ptr<XAgentBaseEvent>> fired;
    // Positions shift as events are erased, so they are turned into pointers before the first
    // call.
    for (int32_t position : delEvents) fired.push_back((*list)[static_cast<size_t>(position)]);
    delEvents.clear();
    // Last registered fires first: if events 0 and 2 of a list fire, 2 is called before 0.
    for (auto it = fired.rbegin(); it != fired.rend(); ++it) {
      if (mDestroyed) return;
      auto found = std::find(list->begin(), list->end(), *it);
      if (found == list->end()) continue;  // taken out meanwhile
      std::shared_ptr<XAgentBaseEvent> event = *found;
      // Taken out before the call, so an update started from within the script cannot fire it
      // again.
      list->erase(found);
      event->CallLuaFunc();
      if (mDestroyed) {
        event->Destroy();  // the list went with its agent: the event is simply dropped
        return;
      }
      RemoveEvent(type, event);
    }
  }
}

void XAgentBaseEvtMgr::RemoveEvent(std::type_index type, const std::shared_ptr<XAgentBaseEvent>& event) {
  if (!event) return;
  // Cleared before it goes back, so the factory receives an event without function or owner.
  event->Destroy();
  if (!useEvtFactory) return;
  if (std::shared_ptr<XAgentEvtFactory> factory = evtFactory.lock()) {
    factory->GiveEvtBack(type, event);
  } else {
    XLog::LogError("XAgentBaseEvtMgr.RemoveEvent | evt factory is empty");
  }
}

void XAgentBaseEvtMgr::Destroy() {
  // Set before anything is freed: an OnUpdate still running further up the stack sees it and
  // stops.
  mDestroyed = true;
  delEvents.clear();
  std::shared_ptr<EventMap> map = std::move(typeEvents);
  if (!map) return;
  for (auto& [type, list] : *map) {
    // Moved out first, so a running pass that shares this list finds it empty instead of changing
    // under the loop.
    EventList events = std::move(*list);
    list->clear();
    for (const auto& event : events) event->Destroy();
  }
  map->clear();
}

bool XAIMoveAgentEvtMgr::EventReg_WayCurve(int32_t limitEvtCnt, const std::string& wayTag, int32_t nodeIndex,
                                           int32_t curveIndex, engine::Vector3 evtPos,
                                           script::LuaFunctionPtr evtLuaFunc) {
  // The limit is tested before an event is created, so a refused registration takes nothing from
  // CreateEvent; false then means the script function was not stored.
  if (IsTypeEvtEnough<XAgentWayCurveEvent>(limitEvtCnt)) return false;
  std::shared_ptr<XAgentWayCurveEvent> event = CreateEvent<XAgentWayCurveEvent>();
  if (!event) return false;
  event->wayTag = wayTag;
  event->nodeIndex = nodeIndex;
  event->curveIndex = curveIndex;
  event->evtPos = evtPos;
  event->set_evtLuaFunc(std::move(evtLuaFunc));
  return RegistEvent<XAgentWayCurveEvent>(event);
}
