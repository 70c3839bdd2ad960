/*
 * Picks the event system in charge, lets its input module process input each update, orders
 * raycast hits and moves the selection. Enabled systems register in a shared list, and the first
 * living one is current; the others stay idle. RaycastAll gathers hits from the active raycasters
 * and sorts them with RaycastBefore, so the front hit comes first. The small event record methods
 * declared elsewhere are defined here too.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/SortingLayer.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerInputModule.h"

namespace engine {
namespace {

// Raw pointers, not owners, in the order the systems were enabled. Both OnDisable and the
// destructor remove the entry, so none outlives its system.
std::vector<EventSystem*>& Running() {
  static std::vector<EventSystem*> running;
  return running;
}

void Forget(EventSystem* es) { std::erase(Running(), es); }

}  // namespace

BaseEventData::BaseEventData(EventSystem* eventSystem) : mEventSystem(eventSystem) {}

EventSystem* BaseEventData::eventSystem() const { return mEventSystem.Get(); }

bool RaycastResult::isValid() const { return module.Get() != nullptr && gameObject.Get() != nullptr; }

Camera* PointerEventData::enterEventCamera() const {
  BaseRaycaster* module = pointerCurrentRaycast.module.Get();
  // Null when the raycaster is gone or has no camera, so callers must handle null.
  return module ? module->eventCamera() : nullptr;
}

Camera* PointerEventData::pressEventCamera() const {
  BaseRaycaster* module = pointerPressRaycast.module.Get();
  return module ? module->eventCamera() : nullptr;
}

EventSystem::~EventSystem() { Forget(this); }

EventSystem* EventSystem::current() {
  for (EventSystem* es : Running())
    if (IsAlive(es)) return es;
  return nullptr;
}

void EventSystem::OnEnable() {
  // The search keeps a system from being listed twice.
  if (std::find(Running().begin(), Running().end(), this) == Running().end()) Running().push_back(this);
}

void EventSystem::OnDisable() { Forget(this); }

BaseInputModule* EventSystem::currentInputModule() const {
  // The first running module in component order wins; later ones get no Process call from here.
  for (BaseInputModule* m : GetComponents<BaseInputModule>())
    if (m->isActiveAndEnabled()) return m;
  return nullptr;
}

void EventSystem::Update() {
  if (current() != this) return;
  if (BaseInputModule* module = currentInputModule()) module->Process();
}

// True when a lies in front of b. The first key that differs decides: larger wins, except for
// distance, where the nearer hit wins. With equal module keys and sorting order, depth 5 comes
// before depth 3 whatever their distances.
bool EventSystem::RaycastBefore(const RaycastResult& a, const RaycastResult& b) {
  const RaycastResult::ModuleKey& ka = a.key;
  const RaycastResult::ModuleKey& kb = b.key;
  if (ka.cameraDepth != kb.cameraDepth) return ka.cameraDepth > kb.cameraDepth;
  if (ka.sortOrderPriority != kb.sortOrderPriority) return ka.sortOrderPriority > kb.sortOrderPriority;
  if (ka.renderOrderPriority != kb.renderOrderPriority) return ka.renderOrderPriority > kb.renderOrderPriority;
  if (ka.layerValue != kb.layerValue) return ka.layerValue > kb.layerValue;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.depth != b.depth) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  // std::sort is not stable, so the index settles full ties.
  return a.index < b.index;
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  // A raycaster may start or stop others (or itself) while it runs: walk a copy of the list's
  // state by index and skip those gone.
  const auto& raycasters = BaseRaycaster::RaycastersList();
  for (std::size_t i = 0; i < raycasters.size(); ++i) {
    BaseRaycaster* module = raycasters[i];
    if (!module->IsActive()) continue;
    // Marks where this raycaster's hits begin, as results already holds those of earlier ones.
    const std::size_t from = results.size();
    module->Raycast(eventData, results);
    if (results.size() == from) continue;
    RaycastResult::ModuleKey key;
    // Without a camera the key keeps its default depth.
    if (const Camera* cam = module->eventCamera()) key.cameraDepth = cam->depth();
    key.sortOrderPriority = module->sortOrderPriority();
    key.renderOrderPriority = module->renderOrderPriority();
    for (std::size_t k = from; k < results.size(); ++k) {
      results[k].key = key;
      // The layer is looked up per hit, since one raycaster's hits can carry different sorting
      // layers; the rest of the key is shared.
      results[k].key.layerValue = SortingLayer::GetLayerValueFromID(results[k].sortingLayer);
    }
  }
  std::sort(results.begin(), results.end(), &RaycastBefore);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  // The cast gives null for a missing module or one of another kind, and the answer is then false.
  const auto* module = dynamic_cast<const PointerInputModule*>(currentInputModule());
  return module && module->IsPointerOverGameObject(pointerId);
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* eventData) {
  // Handlers called below may try to select again; such nested calls are logged and ignored,
  // leaving the outer change intact.
  if (mSelecting) {
    Debug::LogError("Attempting to select while already selecting an object.");
    return;
  }
  // A destroyed object counts as null, which clears the selection.
  if (!IsAlive(selected)) selected = nullptr;
  // Selecting the same object again sends no events.
  if (selected == mSelected.Get()) return;
  mSelecting = true;
  BaseEventData own(this);
  BaseEventData& data = eventData ? *eventData : own;
  Ref<GameObject> old = mSelected;
  // The old object hears deselect while it is still the recorded selection; the new one hears
  // select once it has been recorded.
  if (GameObject* o = old.Get()) ExecuteEvents::Execute(o, data, ExecuteEvents::deselectHandler);
  mSelected = Ref<GameObject>(selected);
  if (selected) ExecuteEvents::Execute(selected, data, ExecuteEvents::selectHandler);
  mSelecting = false;
}

}  // namespace engine
