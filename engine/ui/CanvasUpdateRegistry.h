#pragma once
// The UI's work before drawing: the graphics marked for a rebuild, the rectangle masks that
// clip, and the steps that run them (UpdateCanvases): the root canvases are placed on the screen,
// the will-render event is raised, the queued layouts settle (LayoutRebuilder), every rectangle
// mask clips and culls, and every marked graphic rebuilds its mesh and material. The canvas pass
// (CanvasPass) runs these steps each frame before it records what is drawn.

#include <vector>

namespace engine {

class Graphic;
class RectMask2D;

class CanvasUpdateRegistry {
 public:
  // Marks the graphic for the next rebuild (once, however often it is marked).
  static void RegisterForGraphicRebuild(Graphic* graphic);
  // The graphic leaves the queue (it stopped or went).
  static void Forget(Graphic* graphic);
  static bool IsRebuildingGraphics() { return gRebuilding; }

  static void RegisterClipper(RectMask2D* mask);
  static void UnregisterClipper(RectMask2D* mask);

  static void UpdateCanvases();

 private:
  friend class World;
  static void Reset();
  static inline bool gRebuilding = false;
};

}  // namespace engine
