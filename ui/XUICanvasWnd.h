#pragma once
// XUICanvasWnd: a window's root component. The scripts create the window object under its
// band's layer object, bind their window table to it and call InitWndStart, which puts the
// window on that layer with the layer's next order. A change of the window's order
// (OnChangeSortOrder) carries over to its nested canvases, its hit areas and its renderers.
// When it goes it forgets its nested canvases and leaves its layer (the other orders stay).

#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "foundation/XSortingLayer.h"

class XUICanvasInWnd;
class XUICanvasLayer;
class XUICanvasRoot;
class XUIRectRaycaster;

class XUICanvasWnd : public engine::MonoBehaviour {
 public:
  // False, with the error "lost ui canvas layer <layer> <object>", when the layer is missing.
  bool InitWndStart(const std::string& layerName, bool bOverride);
  void CanvasWndToTop();
  void CanvasWndToDestroy();
  void OnChangeSortOrder(int newOrder);
  void OnInWndStart(XUICanvasInWnd* inWnd);
  void OnInWndDestroy(XUICanvasInWnd* inWnd);
  void SetRaycasterEnable(bool isEnable);

  // The window canvas's layer name and order ("" and 0 without a canvas).
  std::string sortingLayerName();
  void set_sortingLayerName(const std::string& name);
  int sortingOrder();
  void set_sortingOrder(int order);

  engine::Canvas* canvasWnd();
  XUIRectRaycaster* xUIRectRaycaster();
  void set_xUIRectRaycaster(XUIRectRaycaster* r);
  engine::GraphicRaycaster* graphicRaycaster();
  void set_graphicRaycaster(engine::GraphicRaycaster* r);
  // ZelmoraLauncher.Zelmora_uiCanvasRoot.
  static XUICanvasRoot* uiCanvasRoot();

  engine::Ref<XUICanvasLayer> uiCanvasLayer;
  bool bOverrideSorting = false;
  XSortingLayer xSortingLayer = XSortingLayer::Undefined;
  std::vector<engine::Ref<XUICanvasInWnd>> canvasInWndList;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Canvas> _canvasWnd;
  engine::Ref<XUIRectRaycaster> _xUIRectRaycaster;
  engine::Ref<engine::GraphicRaycaster> _graphicRaycaster;
};
