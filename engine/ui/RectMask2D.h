#pragma once
// A rectangle mask: the maskable graphics below it (those it is the nearest running rectangle
// mask of) are clipped to its rectangle intersected with the rectangles of the running masks
// enclosing it up to the first sort-override canvas (its clippers), in root canvas space; a
// graphic wholly outside is culled. Each canvas pass it clips again (a clip rectangle is handed
// out only when it changed; culling is checked every time). As a raycast-location filter it lets
// through only points inside its own rectangle.

#include <vector>

#include "engine/Geometry.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIInterfaces.h"

namespace engine {

class Canvas;
class MaskableGraphic;

class RectMask2D : public UIBehaviour, public ICanvasRaycastFilter {
 public:
  ~RectMask2D() override;

  // Its rectangle in its root canvas's space.
  Rect canvasRect() const;
  // The masks it intersects (itself first), as of the last clipping.
  const std::vector<RectMask2D*>& clippers() const { return mClippers; }
  // The graphics it clips.
  const std::vector<IClippable*>& clipTargets() const { return mClipTargets; }
  void AddClippable(IClippable* clippable);
  void RemoveClippable(IClippable* clippable);

  // A mask around it started or stopped: its clippers are found again at the next clipping.
  void RecalculateClippers() { mShouldRecalculateClipRects = true; }
  // Clips and culls its targets (the canvas pass calls it).
  void PerformClipping();
  bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnCanvasHierarchyChanged() override;
  void Awake() override;

 private:
  std::vector<IClippable*> mClipTargets;
  std::vector<RectMask2D*> mClippers;
  bool mShouldRecalculateClipRects = true;
  Rect mLastClipRectCanvasSpace;
  bool mLastValidClipRect = false;
  bool mForceClip = false;
};

}  // namespace engine
