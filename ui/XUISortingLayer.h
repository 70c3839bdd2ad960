#pragma once
// XUISortingLayer: makes the canvas and renderers of its object (and the renderers below it,
// inactive ones included) draw on a band at an order that keeps its offset from its window's
// order. With a positive order each canvas and renderer takes the next order in turn; with 0 or
// below they all take that order. Band Undefined makes every update do nothing.

#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/ui/Canvas.h"
#include "foundation/XSortingLayer.h"

class XUISortingLayer : public engine::MonoBehaviour {
 public:
  void UpdateSortingLayer();
  // Nothing for a null renderer.
  static void UpdateRenderLayer(engine::Renderer* renderer, const std::string& sortingLayerName, int orderId);
  static void UpdateRenderLayer(const std::vector<engine::Renderer*>& renderers, const std::string& sortingLayerName,
                                int orderId);
  void SwitchNewWndOrderId(int newWndOrderId);
  engine::Canvas* canvas();

  XSortingLayer sortingLayer = XSortingLayer::Undefined;
  int sortingOrderId = 0;
  int sortingWndOrderId = 0;

 protected:
  void Awake() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<engine::Canvas> _canvas;
};
