/*
 * Redoes UI layout, either at once for a given rectangle or in a batch from a queue.
 * MarkLayoutForRebuild climbs to the layout root and queues it; PerformLayoutUpdate moves the
 * queue to a working list, sorts it by depth and runs the steps, sending canvas elements to
 * Rebuild and plain rectangles to RebuildRoot. RebuildRoot walks the subtree four times, input
 * then control for each axis. The gRebuilding flag drops layout marks during the batch;
 * ForceRebuildLayoutImmediate does not set it.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {
namespace {

struct Entry {
  Ref<Component> component;
  // Stays 0 while queued and is filled in when the pass starts, so an object moved to another
  // parent in between is still sorted by its current place.
  int depth;
};

// Two lists, so that an element queued during a pass goes into the other one and does not disturb
// the list being walked.
struct LayoutQueue {
  std::vector<Entry> queued;
  std::vector<Entry> working;  // the pass being worked, reused
};

LayoutQueue& Q() {
  // Never destroyed: components leaving the queue as a static world ends must find it.
  static LayoutQueue& q = *new LayoutQueue;
  return q;
}

int Depth(const Component* c) {
  int depth = 0;
  for (const Transform* t = c->transform(); t && t->parent(); t = t->parent()) ++depth;
  return depth;
}

template <class T>
bool HasRunning(const GameObject* go) {
  bool found = false;
  if (!go) return false;
  // The visit goes on past stopped components, so a disabled group does not hide a running one on
  // the same object.
  go->VisitComponents([&](Component* c) {
    found = dynamic_cast<T*>(c) && LayoutComponentRuns(c);
    return !found;
  });
  return found;
}

// The running components of type T on the object, as handles: a controller may change the
// object's components.
template <class T>
std::vector<Ref<Component>> Running(const GameObject* go) {
  std::vector<Ref<Component>> out;
  go->VisitComponents([&](Component* c) {
    if (dynamic_cast<T*>(c) && LayoutComponentRuns(c)) out.emplace_back(c);
    return true;
  });
  return out;
}

// Children first: a group's input sums its children's.
template <class F>
void PerformLayoutCalculation(RectTransform* rect, F&& action) {
  if (!IsAlive(rect)) return;
  GameObject* go = rect->gameObject();
  if (!go || !go->activeInHierarchy()) return;
  const auto elements = Running<ILayoutElement>(go);
  // An object without elements or a group is a leaf of this layout: its own subtree, if it has
  // controllers, is a root of its own.
  if (elements.empty() && !go->GetComponent<ILayoutGroup>()) return;
  Transform* t = rect->transform();
  for (int i = 0; t && i < t->childCount(); ++i) {
    Transform* child = t->GetChild(i);
    if (child) PerformLayoutCalculation(RectTransform::Of(child->gameObject()), action);
  }
  // A component destroyed while the children were worked gives null here, the cast of null is
  // null, and it is skipped.
  for (const auto& ref : elements)
    if (auto* e = dynamic_cast<ILayoutElement*>(ref.Get())) ENGINE_CONTAIN(action(*e));
}

// Parents first, and on one object the self controllers before the groups: a group lays its
// children out in the rectangle its own fitter gave it.
template <class F>
void PerformLayoutControl(RectTransform* rect, F&& action) {
  if (!IsAlive(rect)) return;
  GameObject* go = rect->gameObject();
  if (!go || !go->activeInHierarchy()) return;
  const auto controllers = Running<ILayoutController>(go);
  // The walk ends at an object without running controllers; controllers further down are not
  // reached from this root.
  if (controllers.empty()) return;
  for (const auto& ref : controllers)
    if (auto* c = dynamic_cast<ILayoutSelfController*>(ref.Get())) ENGINE_CONTAIN(action(*c));
  for (const auto& ref : controllers) {
    auto* c = dynamic_cast<ILayoutController*>(ref.Get());
    if (c && !dynamic_cast<ILayoutSelfController*>(c)) ENGINE_CONTAIN(action(*c));
  }
  Transform* t = rect->transform();
  for (int i = 0; t && i < t->childCount(); ++i) {
    Transform* child = t->GetChild(i);
    if (child) PerformLayoutControl(RectTransform::Of(child->gameObject()), action);
  }
}

}  // namespace

// The heights are asked for only after the widths are set: text wrapped at a width of 100 may need
// more lines than at 200.
void LayoutRebuilder::RebuildRoot(RectTransform* root) {
  PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
  PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
  PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
  PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!IsAlive(rect) || !rect->gameObject()) return;
  RectTransform* root = rect;
  for (RectTransform* parent = root->parentRect(); parent && HasRunning<ILayoutGroup>(parent->gameObject());
       parent = parent->parentRect())
    root = parent;
  // If the root moved up, a running group was found on the way, so only a rectangle that is its
  // own root needs this check.
  if (root == rect && !HasRunning<ILayoutController>(rect->gameObject())) return;
  if (!gRebuilding) Queue(root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (IsAlive(rect)) RebuildRoot(rect);
}

void LayoutRebuilder::QueueElement(Component* element) {
  if (IsAlive(element) && dynamic_cast<ICanvasElement*>(element)) Queue(element);
}

void LayoutRebuilder::UnregisterElement(Component* element) {
  // Entries whose component is already gone are swept out along with the given one.
  std::erase_if(Q().queued, [element](const Entry& e) { return e.component.Get() == element || !e.component.Get(); });
}

void LayoutRebuilder::Queue(Component* c) {
  auto& list = Q().queued;
  // One entry per component: a root marked by ten of its children is laid out once.
  for (const Entry& e : list)
    if (e.component.Get() == c) return;
  list.push_back({Ref<Component>(c), 0});
}

int LayoutRebuilder::QueuedCount() { return static_cast<int>(Q().queued.size()); }

void LayoutRebuilder::PerformLayoutUpdate() {
  LayoutQueue& q = Q();
  if (q.queued.empty()) return;
  std::swap(q.working, q.queued);
  std::erase_if(q.working, [](const Entry& e) { return !e.component.Get(); });
  for (Entry& e : q.working) e.depth = Depth(e.component.Get());
  // Ancestors come first, so a nested root is laid out in the rectangle its ancestor has just
  // given it. The stable sort keeps the queueing order among equal depths.
  std::stable_sort(q.working.begin(), q.working.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
  gRebuilding = true;
  // Runs steps 0 to 2; PreRender and LatePreRender are not run here. Each step goes through the
  // whole list before the next begins.
  for (int step = 0; step <= static_cast<int>(CanvasUpdate::PostLayout); ++step) {
    const auto executing = static_cast<CanvasUpdate>(step);
    for (std::size_t i = 0; i < q.working.size(); ++i) {
      // The handle is resolved again in each step, because an earlier Rebuild may have destroyed
      // the component.
      Component* c = q.working[i].component.Get();
      if (!c) continue;
      if (auto* element = dynamic_cast<ICanvasElement*>(c)) {
        ENGINE_CONTAIN(element->Rebuild(executing));
      } else if (executing == CanvasUpdate::Layout) {
        // The cast holds because an entry that is not a canvas element can only have come from
        // MarkLayoutForRebuild, which queues rectangles.
        RebuildRoot(static_cast<RectTransform*>(c));
      }
    }
  }
  // Runs while gRebuilding is still set, so a layout marked from LayoutComplete is dropped as
  // well.
  for (std::size_t i = 0; i < q.working.size(); ++i)
    if (auto* element = dynamic_cast<ICanvasElement*>(q.working[i].component.Get())) ENGINE_CONTAIN(element->LayoutComplete());
  q.working.clear();
  gRebuilding = false;
}

void LayoutRebuilder::Reset() {
  Q().queued.clear();
  Q().working.clear();
  gRebuilding = false;
}

}  // namespace engine
