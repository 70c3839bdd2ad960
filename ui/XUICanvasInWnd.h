#pragma once
// XUICanvasInWnd: a canvas nested inside a window, which draws sortOrderInWnd above its window.
// When it starts it finds its window (the object just below the ancestor named like its band),
// takes its place (when not authored) from its depth below the layer, applies its order and
// registers with the window; when it goes it unregisters.

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "foundation/XSortingLayer.h"

class XUICanvasRoot;
class XUICanvasWnd;
class XUIRectRaycaster;

class XUICanvasInWnd : public engine::MonoBehaviour {
 public:
  void OnChangeSortOrder(int newOrder);
  void UpdateCanvasSortId();
  void UpdateCanvasSortingLayer();
  void SetRaycasterEnable(bool isEnable);

  engine::Canvas* canvasInWnd();
  XUIRectRaycaster* xUIRectRaycaster();
  void set_xUIRectRaycaster(XUIRectRaycaster* r);
  engine::GraphicRaycaster* graphicRaycaster();
  void set_graphicRaycaster(engine::GraphicRaycaster* r);
  static XUICanvasRoot* uiCanvasRoot();

  engine::Ref<XUICanvasWnd> uiCanvasWnd;
  XSortingLayer sortingLayer = XSortingLayer::Undefined;
  int sortOrderInWnd = 0;
  int sortingOrderId = 0;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void GetCanvasInWndOrder();

  engine::Ref<engine::Canvas> _canvasInWnd;
  engine::Ref<XUIRectRaycaster> _xUIRectRaycaster;
  engine::Ref<engine::GraphicRaycaster> _graphicRaycaster;
};
