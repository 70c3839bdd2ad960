#pragma once
// XUIRectTrans: a rectangle hit area for XUIRectRaycaster. It keeps the sorting order of the
// canvas carrying its nearest rectangle raycaster (on its object or above) and the draw depth of
// the graphic on its object, found when it starts and again when its parent changes, and copied
// each frame when they changed.

#include <memory>

#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

class XUIRectRaycaster;

class XUIRectTrans : public engine::UIBehaviour {
 public:
  void FindCanvasSortingOrder();
  // The argument is not used.
  void FindUIGraphicDepth(int tagInt);
  int FindUIRectSortingOrder() const { return uiRectSortingOrder; }
  static void FindAllCanvasSortingOrder(engine::Transform* theTrans);

  engine::RectTransform* rectTransform();

  engine::Ref<XUIRectRaycaster> uiRectRaycaster;
  engine::Ref<engine::Graphic> uiRectGraphicPrev;
  bool raycastTarget = true;
  int uiRectSortingOrder = 0;
  int uiRectDepth = 0;
  bool uiRectDragging = false;

 protected:
  void Start() override;
  void Update() override;
  void OnTransformParentChanged() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  // The order of the canvas of the remembered raycaster (0 without one).
  int RaycasterOrder() const;

  engine::Ref<engine::RectTransform> _rectTransform;
};
