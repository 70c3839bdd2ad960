/*
 * Walks parent links upward to answer which masks act on an object, and walks the subtree downward
 * to tell components that a mask changed. The upward queries keep no state: an answer holds only
 * until parents, enabled flags or canvas sorting change, so graphics and rectangle masks that
 * cache one mark it stale on such events. The two notifications skip the mask's own object,
 * because a mask acts only on what lies below it.
 */
#include "engine/ui/MaskUtilities.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UIInterfaces.h"

namespace engine {
namespace {

// Returning false ends the visit, so the first enabled T wins and a disabled one is passed over.
template <class T>
T* RunningOn(const GameObject* go) {
  T* found = nullptr;
  go->VisitComponents([&found](Component* c) {
    auto* t = dynamic_cast<T*>(c);
    if (t && t->isActiveAndEnabled()) found = t;
    return found == nullptr;
  });
  return found;
}

bool IsDescendantOrSelf(const GameObject* parent, const GameObject* child) {
  for (const GameObject* go = child; go; go = go->parentObject())
    if (go == parent) return true;
  return false;
}

// Each component of type T below the root (its own included), handles first: the calls may
// change anything.
template <class T, class F>
void ForEachBelow(GameObject* root, F&& f) {
  if (!IsAlive(root)) return;
  std::vector<Ref<Component>> found;
  root->VisitSubtree(false, [&found](const GameObject* go) {
    go->VisitComponents([&found](Component* c) {
      if (dynamic_cast<T*>(c)) found.emplace_back(c);
      return true;
    });
    return true;
  });
  for (const auto& ref : found)
    if (Component* c = ref.Get()) f(dynamic_cast<T*>(c));
}

}  // namespace

// Counts at most one mask per object. The stop object is counted before the loop ends, so a mask
// on the canvas itself still applies: with masks on A and C in A > B > C > go and A as the stop,
// the depth is 2. An object that is its own stop has depth 0.
int MaskUtilities::GetStencilDepth(const GameObject* go, const GameObject* stopAfter) {
  int depth = 0;
  if (!go || go == stopAfter) return depth;
  for (const GameObject* t = go->parentObject(); t; t = t->parentObject()) {
    bool counted = false;
    t->VisitComponents([&counted](Component* c) {
      auto* mask = dynamic_cast<Mask*>(c);
      counted = mask && mask->MaskEnabled();
      return !counted;
    });
    if (counted) ++depth;
    if (t == stopAfter) break;
  }
  return depth;
}

// Each running canvas on the way overwrites the result, so if none is a root or overrides sorting
// the topmost one is returned.
GameObject* MaskUtilities::FindRootSortOverrideCanvas(const GameObject* start) {
  GameObject* found = nullptr;
  for (const GameObject* go = start; go; go = go->parentObject()) {
    if (Canvas* c = RunningOn<Canvas>(go)) {
      found = c->gameObject();
      if (c->isRootCanvas() || c->overrideSorting()) return found;
    }
  }
  return found;
}

// Only the nearest running mask is considered: once a canvas cuts it off the answer is null, and
// masks further up are not tried. A canvas on the mask's own object does not count as between.
RectMask2D* MaskUtilities::GetRectMaskForClippable(const GameObject* clippable) {
  if (!clippable) return nullptr;
  for (const GameObject* go = clippable->parentObject(); go; go = go->parentObject()) {
    RectMask2D* mask = RunningOn<RectMask2D>(go);
    if (!mask) continue;
    // A sort-override canvas between the graphic and the mask takes the graphic out of it.
    for (const GameObject* c = clippable; c && c != go; c = c->parentObject()) {
      Canvas* canvas = RunningOn<Canvas>(c);
      if (canvas && canvas->overrideSorting() && !IsDescendantOrSelf(c, mask->gameObject())) return nullptr;
    }
    return mask;
  }
  return nullptr;
}

void MaskUtilities::GetRectMasksForClip(const RectMask2D* clipper, std::vector<RectMask2D*>& masks) {
  masks.clear();
  if (!clipper || !clipper->gameObject()) return;
  for (const GameObject* go = clipper->gameObject(); go; go = go->parentObject()) {
    if (RectMask2D* m = RunningOn<RectMask2D>(go)) masks.push_back(m);
    // Tested after the push, so a mask on the canvas's own object is still included.
    if (Canvas* c = RunningOn<Canvas>(go); c && c->overrideSorting()) break;
  }
}

void MaskUtilities::NotifyStencilStateChanged(Component* mask) {
  if (!mask) return;
  const GameObject* own = mask->gameObject();
  ForEachBelow<IMaskable>(mask->gameObject(), [own](IMaskable* m) {
    if (dynamic_cast<Component*>(m)->gameObject() != own) m->RecalculateMasking();
  });
}

void MaskUtilities::Notify2DMaskStateChanged(Component* mask) {
  if (!mask) return;
  const GameObject* own = mask->gameObject();
  ForEachBelow<IClippable>(mask->gameObject(), [own](IClippable* c) {
    if (dynamic_cast<Component*>(c)->gameObject() != own) c->RecalculateClipping();
  });
  // The masks inside it intersect with it, or no longer do.
  ForEachBelow<RectMask2D>(mask->gameObject(), [mask](RectMask2D* m) {
    if (m != mask) m->RecalculateClippers();
  });
}

}  // namespace engine
