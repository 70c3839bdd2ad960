/*
 * Ties a window's canvas to its layer and spreads order changes to what lies below the window.
 * InitWndStart joins the layer; without a layer, raising and leaving do nothing. The canvas itself
 * holds the current order, and the layer reads it back through sortingOrder. Nested canvases enter
 * and leave canvasInWndList from their own Start and OnDestroy.
 */
#include "ui/XUICanvasWnd.h"

#include <algorithm>

#include "core/XEngineVarient.h"
#include "foundation/XLog.h"
#include "ui/XUICanvasInWnd.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUIRectRaycaster.h"
#include "ui/XUIRectTrans.h"
#include "ui/XUISortingLayer.h"

XUICanvasRoot* XUICanvasWnd::uiCanvasRoot() { return XUICanvasRoot::Launched(); }

engine::Canvas* XUICanvasWnd::canvasWnd() {
  if (!_canvasWnd) _canvasWnd = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
  return _canvasWnd.Get();
}

XUIRectRaycaster* XUICanvasWnd::xUIRectRaycaster() {
  if (!_xUIRectRaycaster) _xUIRectRaycaster = engine::Ref<XUIRectRaycaster>(GetComponent<XUIRectRaycaster>());
  return _xUIRectRaycaster.Get();
}
void XUICanvasWnd::set_xUIRectRaycaster(XUIRectRaycaster* r) { _xUIRectRaycaster = engine::Ref<XUIRectRaycaster>(r); }

engine::GraphicRaycaster* XUICanvasWnd::graphicRaycaster() {
  if (!_graphicRaycaster)
    _graphicRaycaster = engine::Ref<engine::GraphicRaycaster>(GetComponent<engine::GraphicRaycaster>());
  return _graphicRaycaster.Get();
}
void XUICanvasWnd::set_graphicRaycaster(engine::GraphicRaycaster* r) {
  _graphicRaycaster = engine::Ref<engine::GraphicRaycaster>(r);
}

std::string XUICanvasWnd::sortingLayerName() {
  engine::Canvas* c = canvasWnd();
  return c ? c->sortingLayerName() : std::string();
}
void XUICanvasWnd::set_sortingLayerName(const std::string& name) {
  if (engine::Canvas* c = canvasWnd()) c->set_sortingLayerName(name);
}
int XUICanvasWnd::sortingOrder() {
  engine::Canvas* c = canvasWnd();
  return c ? c->sortingOrder() : 0;
}
void XUICanvasWnd::set_sortingOrder(int order) {
  // Moves this canvas alone; OnChangeSortOrder is the call that takes nested canvases and
  // renderers along.
  if (engine::Canvas* c = canvasWnd()) c->set_sortingOrder(order);
}

void XUICanvasWnd::OnEnable() {
  // Applies the flag stored by InitWndStart again whenever the window is enabled.
  if (engine::Canvas* c = canvasWnd()) c->set_overrideSorting(bOverrideSorting);
}

void XUICanvasWnd::Start() {
  _xUIRectRaycaster = engine::Ref<XUIRectRaycaster>(GetComponent<XUIRectRaycaster>());
  _graphicRaycaster = engine::Ref<engine::GraphicRaycaster>(GetComponent<engine::GraphicRaycaster>());
}

void XUICanvasWnd::OnDestroy() {
  // A nested canvas that unregisters after this finds nothing to remove, which does no harm.
  canvasInWndList.clear();
  CanvasWndToDestroy();
}

bool XUICanvasWnd::InitWndStart(const std::string& layerName, bool bOverride) {
  bOverrideSorting = bOverride;
  XUICanvasRoot* root = XUICanvasRoot::Launched();
  XUICanvasLayer* layer = root ? root->FindUICanvasLayer(layerName) : nullptr;
  // Stored even when null: after a failed call the window belongs to no layer, while its canvas is
  // untouched.
  uiCanvasLayer = engine::Ref<XUICanvasLayer>(layer);
  if (!layer) {
    XLog::LogError("lost ui canvas layer " + layerName + " " + (gameObject() ? gameObject()->name() : std::string()));
    return false;
  }
  engine::Canvas* c = canvasWnd();
  if (c) {
    c->set_overrideSorting(bOverride);
    c->set_sortingLayerName(layerName);
  }
  const int order = layer->OnWndStart(this);
  // Joining can renumber other windows, and that can run further code, so the canvas is fetched
  // again before use.
  if ((c = canvasWnd())) c->set_sortingOrder(order);
  xSortingLayer = XEngineVarient::FindXSortingLayer(layerName);
  return true;
}

void XUICanvasWnd::CanvasWndToTop() {
  if (XUICanvasLayer* layer = uiCanvasLayer.Get()) layer->OnWndToTop(this);
}

void XUICanvasWnd::CanvasWndToDestroy() {
  // Takes the window off the layer's list; the object itself is not destroyed here.
  if (XUICanvasLayer* layer = uiCanvasLayer.Get()) layer->OnWndDestroy(this);
}

void XUICanvasWnd::OnChangeSortOrder(int newOrder) {
  if (engine::Canvas* c = canvasWnd()) c->set_sortingOrder(newOrder);
  for (const auto& ref : canvasInWndList) {
    if (XUICanvasInWnd* in = ref.Get()) {
      // With newOrder 300 and an offset of 4 the nested canvas goes to 304. The list is walked in
      // place, so nothing called here may register or unregister a nested canvas.
      in->sortingOrderId = newOrder + in->sortOrderInWnd;
      in->UpdateCanvasSortId();
    }
  }
  // Runs after the canvases have taken their new orders, so whatever it reads from them is
  // current.
  if (engine::Transform* t = transform()) XUIRectTrans::FindAllCanvasSortingOrder(t);
  if (engine::GameObject* go = gameObject()) {
    // These get the window's plain order, even when they sit under a nested canvas with an offset.
    for (XUISortingLayer* s : go->GetComponentsInChildren<XUISortingLayer>(true)) s->SwitchNewWndOrderId(newOrder);
  }
}

void XUICanvasWnd::OnInWndStart(XUICanvasInWnd* inWnd) {
  if (!engine::IsAlive(inWnd)) return;
  // A repeated registration is ignored, so a nested canvas has one entry.
  for (const auto& ref : canvasInWndList)
    if (ref.Get() == inWnd) return;
  canvasInWndList.emplace_back(inWnd);
}

void XUICanvasWnd::OnInWndDestroy(XUICanvasInWnd* inWnd) {
  std::erase_if(canvasInWndList,
                [inWnd](const engine::Ref<XUICanvasInWnd>& r) { return !r.Get() || r.Get() == inWnd; });
}

void XUICanvasWnd::SetRaycasterEnable(bool isEnable) {
  if (XUIRectRaycaster* r = xUIRectRaycaster(); r && r->enabled() != isEnable) r->set_enabled(isEnable);
  if (engine::GraphicRaycaster* g = graphicRaycaster(); g && g->enabled() != isEnable) g->set_enabled(isEnable);
  // A copy is walked because switching a raycaster can run code that adds or removes nested
  // canvases, which would invalidate the loop.
  const auto nested = canvasInWndList;
  for (const auto& ref : nested)
    if (XUICanvasInWnd* in = ref.Get()) in->SetRaycasterEnable(isEnable);
}

std::shared_ptr<engine::Component> XUICanvasWnd::Clone() const {
  auto c = std::make_shared<XUICanvasWnd>();
  // The layer and the nested canvases are not copied, so a copy is on no layer until its own
  // InitWndStart.
  c->bOverrideSorting = bOverrideSorting;
  c->set_enabled(enabled());
  return c;
}
