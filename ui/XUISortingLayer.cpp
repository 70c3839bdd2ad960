/*
 * Gives the object's canvas, its own renderer and the renderers below it their sorting layer and
 * order. UpdateSortingLayer hands one running order through these in turn, and SwitchNewWndOrderId
 * shifts the base order when the window's order changes, then applies it again.
 */
#include "ui/XUISortingLayer.h"

#include "core/XEngineVarient.h"
#include "engine/GameObject.h"

void XUISortingLayer::Awake() { UpdateSortingLayer(); }

engine::Canvas* XUISortingLayer::canvas() {
  // An empty reference is looked up again on the next call, so a canvas added later is found.
  if (!_canvas) _canvas = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
  return _canvas.Get();
}

void XUISortingLayer::UpdateSortingLayer() {
  if (sortingLayer == XSortingLayer::Undefined) return;
  const std::string name = XEngineVarient::FindXSortingLayer(sortingLayer);
  int o = sortingOrderId;
  if (engine::Canvas* c = canvas()) {
    c->set_sortingLayerName(name);
    c->set_sortingOrder(o);
    // With order 5, the canvas takes 5, the own renderer 6, and the list below starts at 7.
    if (o > 0) ++o;
  }
  if (engine::Renderer* own = GetComponent<engine::Renderer>()) {
    UpdateRenderLayer(own, name, o);
    if (o > 0) ++o;
  }
  if (engine::GameObject* go = gameObject()) UpdateRenderLayer(go->GetComponentsInChildren<engine::Renderer>(true), name, o);
}

void XUISortingLayer::UpdateRenderLayer(engine::Renderer* renderer, const std::string& sortingLayerName, int orderId) {
  if (!engine::IsAlive(renderer)) return;
  renderer->set_sortingLayerName(sortingLayerName);
  renderer->set_sortingOrder(orderId);
}

void XUISortingLayer::UpdateRenderLayer(const std::vector<engine::Renderer*>& renderers,
                                        const std::string& sortingLayerName, int orderId) {
  for (engine::Renderer* r : renderers) {
    UpdateRenderLayer(r, sortingLayerName, orderId);
    if (orderId > 0) ++orderId;
  }
}

void XUISortingLayer::SwitchNewWndOrderId(int newWndOrderId) {
  // Keeps the offset from the window: order 105 in window 100 becomes 305 when the window moves to
  // 300.
  sortingOrderId += newWndOrderId - sortingWndOrderId;
  sortingWndOrderId = newWndOrderId;
  UpdateSortingLayer();
}

std::shared_ptr<engine::Component> XUISortingLayer::Clone() const {
  auto c = std::make_shared<XUISortingLayer>();
  c->sortingLayer = sortingLayer;
  c->sortingOrderId = sortingOrderId;
  c->sortingWndOrderId = sortingWndOrderId;
  c->set_enabled(enabled());
  return c;
}
