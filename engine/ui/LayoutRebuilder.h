#pragma once
// The layout queue of the canvas pass. What is queued is either a layout root (a rectangle
// whose layout is redone: see LayoutInterfaces.h for the order) or a canvas element that wants
// the layout steps itself (a scroll view places its bars after the layout has settled). Each
// canvas pass works the queue, shallowest first, through the pre-layout, layout and post-layout
// steps, then tells every element that the layout is complete. A layout marked during that work
// is not queued again (the pass is settling it: a fitter resizing its own rectangle would
// otherwise queue itself every frame); an element queued then waits for the next pass.

#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace engine {

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

// A component taking part in the layout steps; it is queued with QueueElement.
class ICanvasElement {
 public:
  virtual ~ICanvasElement() = default;
  virtual void Rebuild(CanvasUpdate executing) = 0;
  virtual void LayoutComplete() {}
};

class LayoutRebuilder {
 public:
  // Queues the layout root above the rectangle: the highest ancestor reached through parents
  // that carry a running layout group. A rectangle with no group above it is queued only when it
  // carries a running layout controller itself.
  static void MarkLayoutForRebuild(RectTransform* rect);
  // Redoes the layout of the rectangle's subtree now (it counts as the root).
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
  // Queues a canvas element (a component that is an ICanvasElement); once however often.
  static void QueueElement(Component* element);
  // The element leaves the queue (it stopped); a pass already working keeps its own list.
  static void UnregisterElement(Component* element);
  static bool IsRebuildingLayout() { return gRebuilding; }
  // Layout roots and elements waiting for the next pass.
  static int QueuedCount();

  // The canvas pass's layout work (CanvasUpdateRegistry::UpdateCanvases runs it).
  static void PerformLayoutUpdate();
  static void Reset();

 private:
  static void Queue(Component* c);
  static void RebuildRoot(RectTransform* root);
  static inline bool gRebuilding = false;
};

}  // namespace engine
