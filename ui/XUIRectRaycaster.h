#pragma once
// XUIRectRaycaster: the raycaster of a window's rectangle hit areas (XUIRectTrans), which need
// not draw. At the pointer it hits every area on its object and below (on active objects) that
// runs, is a raycast target, lies under the point (through the event camera; in screen space
// without one) and is not beyond the camera's far plane; deepest first (the areas' cached draw
// depths). While ignoreReversedRectTrans is set an area facing away is left out, and seen through
// a camera one behind it, or one no single distance can be given for, always is. Each hit carries
// the area's cached sorting order (its window's or nested canvas's) and depth, with the sorting
// layer of the raycaster's canvas.
//
// The areas and their screen rectangles are kept between queries while nothing changes.

#include <vector>

#include "engine/Object.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScreenHitShape.h"

class XUIRectTrans;

class XUIRectRaycaster : public engine::BaseRaycaster {
 public:
  bool ignoreReversedRectTrans() const { return _ignoreReversedRectTrans; }
  void set_ignoreReversedRectTrans(bool on) { _ignoreReversedRectTrans = on; }
  engine::Canvas* canvas() const;
  // Null for a screen overlay or a camera canvas without a camera; else the canvas's camera,
  // or the main camera when it has none.
  engine::Camera* eventCamera() const override;

  void Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& resultAppendList) override;
  // The hit test on a list of areas: the kept ones, deepest first, appended to hits.
  static void Raycast(const engine::Canvas* canvas, const engine::Camera* eventCamera, engine::Vector2 screenPoint,
                      const std::vector<XUIRectTrans*>& hitAreas, std::vector<XUIRectTrans*>& hits);

  // This raycaster's hits of the last query.
  const std::vector<XUIRectTrans*>& raycastResults() const { return m_RaycastResults; }

 protected:
  void Start() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  // The areas below it, gathered again when the hierarchy changed.
  const std::vector<XUIRectTrans*>& Areas();
  static void SortByDepth(std::vector<XUIRectTrans*>& hits, std::size_t from);

  mutable engine::Ref<engine::Canvas> _canvas;
  bool _ignoreReversedRectTrans = true;
  std::vector<XUIRectTrans*> m_RaycastResults;
  static inline std::vector<std::pair<int, XUIRectTrans*>> s_SortedRectTrans;

  // Valid while the hierarchy counter stays: any component that goes moves it.
  std::vector<XUIRectTrans*> mAreas;
  std::uint64_t mAreasVersion = 0;
  std::vector<engine::ScreenHitShape> mShapes;
  engine::ScreenViewStamp mShapesStamp;
  bool mShapesValid = false;
};
