/*
 * Turns engine events into the virtual callbacks of a behaviour and passes its task requests to
 * the current World. Callbacks run inside ENGINE_CONTAIN, so one that throws does not cut short
 * the steps after it. Tasks are stored by the World and tied to the behaviour as owner;
 * deactivating or destroying it stops them. Without a World no task can start and the stop calls
 * do nothing.
 */
#include "engine/MonoBehaviour.h"

#include <algorithm>

#include "engine/CoroutineState.h"
#include "engine/Exceptions.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/World.h"

namespace engine {

// Names stay unique in the list because an existing entry is replaced in place.
void MonoBehaviour::SetAnimationEventReceiver(std::string functionName, std::function<void(int)> receiver) {
  auto at = std::find_if(mEventReceivers.begin(), mEventReceivers.end(),
                         [&](const auto& r) { return r.first == functionName; });
  if (!receiver) {
    if (at != mEventReceivers.end()) mEventReceivers.erase(at);
  } else if (at != mEventReceivers.end()) {
    at->second = std::move(receiver);
  } else {
    mEventReceivers.emplace_back(std::move(functionName), std::move(receiver));
  }
}

// The pointer leads into the receiver list, so it holds only until the next
// SetAnimationEventReceiver call.
const std::function<void(int)>* MonoBehaviour::FindAnimationEventReceiver(std::string_view functionName) const {
  for (const auto& r : mEventReceivers)
    if (r.first == functionName) return &r.second;
  return nullptr;
}

MonoBehaviour::~MonoBehaviour() {
  // Freed without a destroy (its object went with a scene): its slots must not outlive it.
  if (World* world = World::Current()) world->BehaviourGone(this);
}

void MonoBehaviour::EngineAwake() { ENGINE_CONTAIN(Awake()); }

void MonoBehaviour::EngineRunningChanged(bool running) {
  // The World is told first, so whatever the callback does comes after its update.
  if (World* world = World::Current()) world->BehaviourRunningChanged(this, running);
  if (running) {
    ENGINE_CONTAIN(OnEnable());
  } else {
    ENGINE_CONTAIN(OnDisable());
  }
}

void MonoBehaviour::EngineSetActive(bool activeInHierarchy) {
  Behaviour::EngineSetActive(activeInHierarchy);
  // Tasks live only while their object is active.
  if (!activeInHierarchy) StopAllCoroutines();
}

void MonoBehaviour::EngineDestroy() {
  // Read before the base teardown, so the choice to call OnDestroy rests on the state before it.
  bool wasAwake = awoken();
  Behaviour::EngineDestroy();  // OnDisable when it was running
  StopAllCoroutines();
  if (wasAwake) ENGINE_CONTAIN(OnDestroy());
  StopAllCoroutines();  // any that OnDestroy started
  // The destructor reports the same behaviour again when it is freed, so BehaviourGone has to
  // accept one already reported.
  if (World* world = World::Current()) world->BehaviourGone(this);
}

Coroutine MonoBehaviour::StartCoroutine(Task task) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  GameObject* go = gameObject();
  // An empty task gives a null coroutine without an error in the log.
  if (!task) return {};
  if (!world || IsDestroyed() || !go || go->IsDestroying() || !go->activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" +
                    (go ? go->name() : std::string()) + "' is inactive!");
    return {};
  }
  return Coroutine(world->StartTask(this, std::move(task)));
}

void MonoBehaviour::StopCoroutine(const Coroutine& coroutine) {
  ENGINE_ASSERT_MAIN_THREAD();
  auto state = coroutine.state().lock();
  World* world = World::Current();
  // The owner test keeps one behaviour from stopping another's task.
  if (!state || !world || state->owner != this) return;
  world->StopTask(state.get());
}

void MonoBehaviour::StopAllCoroutines() {
  if (World* world = World::Current()) world->StopTasksOf(this);
}

int MonoBehaviour::RunningCoroutineCount() const {
  World* world = World::Current();
  return world ? world->CountTasksOf(this) : 0;
}

void MonoBehaviour::EngineTriggerContact(TriggerContact contact, Collider* other) {
  switch (contact) {
    case TriggerContact::Enter:
      ENGINE_CONTAIN(OnTriggerEnter(other));
      break;
    case TriggerContact::Stay:
      ENGINE_CONTAIN(OnTriggerStay(other));
      break;
    case TriggerContact::Exit:
      ENGINE_CONTAIN(OnTriggerExit(other));
      break;
  }
}

}  // namespace engine
