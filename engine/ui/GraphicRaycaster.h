#pragma once
// The raycaster of a canvas's graphics: at the pointer it hits every graphic its canvas draws
// (depth above -1) that is a raycast target, is not culled, lies under the point (through the
// event camera; in screen space without one), is not beyond the camera's far plane, and that the
// raycast-location filters let through; deepest first. Seen through a camera, a graphic facing
// away is left out while ignoreReversedGraphics is set, and one behind the camera always is.
//
// The pointer must be on the canvas's display: the canvas's target display for an overlay (or
// without a camera), else the camera's; its viewport position must lie within 0..1, edges
// included.

#include <vector>

#include "engine/ui/BaseRaycaster.h"

namespace engine {

class Canvas;
class Graphic;

class GraphicRaycaster : public BaseRaycaster {
 public:
  enum class BlockingObjects { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

  bool ignoreReversedGraphics() const { return mIgnoreReversedGraphics; }
  void set_ignoreReversedGraphics(bool on) { mIgnoreReversedGraphics = on; }
  BlockingObjects blockingObjects() const { return mBlockingObjects; }
  void set_blockingObjects(BlockingObjects b) { mBlockingObjects = b; }

  // The canvas on the same object.
  Canvas* canvas() const;
  // Null for an overlay canvas or a camera canvas without a camera; else the canvas's camera,
  // or the main camera when it has none.
  Camera* eventCamera() const override;
  // An overlay canvas's order and its root's drawing order.
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;

  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;

 protected:
  void Awake() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  bool mIgnoreReversedGraphics = true;
  BlockingObjects mBlockingObjects = BlockingObjects::None;
  std::vector<Graphic*> mHits;
  mutable Ref<Canvas> mCanvas;  // looked up again once it is gone
};

}  // namespace engine
