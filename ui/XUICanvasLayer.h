#pragma once
// XUICanvasLayer: one UI band's layer object. It keeps the band's windows in ascending order of
// their sorting orders, 100 apart: a new window takes the last one's order + 100 while that is at
// most 1000, else the windows are renumbered 100, 200, ... and the new one takes the next step.
// To top exchanges the orders of a window and the top one. A window already gone is dropped
// from the list when the layer next works it; it is never touched.

#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "foundation/XSortingLayer.h"

class XUICanvasRoot;
class XUICanvasWnd;

class XUICanvasLayer : public engine::MonoBehaviour {
 public:
  static constexpr int XUICanvasLayer_WndPartCount = 100;

  void SetLayerSizeDelta(float x, float y);
  XUICanvasWnd* GetLastLayerWnd();
  int GetLastLayerWndSortOrder();
  int GetNewWndSortOrder();
  int OnWndStart(XUICanvasWnd* wnd);
  void OnWndDestroy(XUICanvasWnd* wnd);
  void OnWndToTop(XUICanvasWnd* wnd);
  void SortWndListByOrder();

  engine::Canvas* canvasLayer();
  engine::RectTransform* rectTrans();
  // ZelmoraLauncher.Zelmora_uiCanvasRoot.
  static XUICanvasRoot* uiCanvasRoot();

  XSortingLayer xSortingLayer = XSortingLayer::Undefined;
  std::vector<engine::Ref<XUICanvasWnd>> layerWndList;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void Start() override;

 private:
  // Drops the windows that are gone.
  void Prune();

  engine::Ref<engine::Canvas> _canvasLayer;
  engine::Ref<engine::RectTransform> _rectTrans;
};
