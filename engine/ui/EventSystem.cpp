#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
namespace {

std::vector<EventSystem*>& Running() {
  static std::vector<EventSystem*> running;
  return running;
}

void Forget(EventSystem* es) { std::erase(Running(), es); }

}  // namespace

BaseEventData::BaseEventData(EventSystem* eventSystem) : mEventSystem(eventSystem) {}

EventSystem* BaseEventData::eventSystem() const { return mEventSystem.Get(); }

EventSystem::~EventSystem() { Forget(this); }

EventSystem* EventSystem::current() {
  for (EventSystem* es : Running())
    if (IsAlive(es)) return es;
  return nullptr;
}

void EventSystem::OnEnable() {
  if (std::find(Running().begin(), Running().end(), this) == Running().end()) Running().push_back(this);
}

void EventSystem::OnDisable() { Forget(this); }

BaseInputModule* EventSystem::currentInputModule() const {
  for (BaseInputModule* m : GetComponents<BaseInputModule>())
    if (m->isActiveAndEnabled()) return m;
  return nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* eventData) {
  if (mSelecting) {
    Debug::LogError("Attempting to select while already selecting an object.");
    return;
  }
  if (!IsAlive(selected)) selected = nullptr;
  if (selected == mSelected.Get()) return;
  mSelecting = true;
  BaseEventData own(this);
  BaseEventData& data = eventData ? *eventData : own;
  Ref<GameObject> old = mSelected;
  if (GameObject* o = old.Get()) ExecuteEvents::Execute(o, data, ExecuteEvents::deselectHandler);
  mSelected = Ref<GameObject>(selected);
  if (selected) ExecuteEvents::Execute(selected, data, ExecuteEvents::selectHandler);
  mSelecting = false;
}

}  // namespace engine
