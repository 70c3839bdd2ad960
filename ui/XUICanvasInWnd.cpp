/*
 * Keeps a nested canvas's drawing order equal to its window's order plus an offset. Awake puts the
 * canvas on its band; Start climbs the parents to find the window, settles the offset and
 * registers with the window; OnDestroy unregisters. Later orders arrive from the window, and
 * sortingOrderId holds the sum that UpdateCanvasSortId writes to the canvas.
 */
#include "ui/XUICanvasInWnd.h"

#include "core/XEngineVarient.h"
#include "foundation/XString.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"
#include "ui/XUIRectRaycaster.h"

XUICanvasRoot* XUICanvasInWnd::uiCanvasRoot() { return XUICanvasRoot::Launched(); }

engine::Canvas* XUICanvasInWnd::canvasInWnd() {
  // A failed lookup is not remembered: while the object has no canvas, the next call searches
  // again.
  if (!_canvasInWnd) _canvasInWnd = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
  return _canvasInWnd.Get();
}

XUIRectRaycaster* XUICanvasInWnd::xUIRectRaycaster() {
  if (!_xUIRectRaycaster) _xUIRectRaycaster = engine::Ref<XUIRectRaycaster>(GetComponent<XUIRectRaycaster>());
  return _xUIRectRaycaster.Get();
}
void XUICanvasInWnd::set_xUIRectRaycaster(XUIRectRaycaster* r) {
  _xUIRectRaycaster = engine::Ref<XUIRectRaycaster>(r);
}

engine::GraphicRaycaster* XUICanvasInWnd::graphicRaycaster() {
  if (!_graphicRaycaster)
    _graphicRaycaster = engine::Ref<engine::GraphicRaycaster>(GetComponent<engine::GraphicRaycaster>());
  return _graphicRaycaster.Get();
}
void XUICanvasInWnd::set_graphicRaycaster(engine::GraphicRaycaster* r) {
  _graphicRaycaster = engine::Ref<engine::GraphicRaycaster>(r);
}

void XUICanvasInWnd::Awake() { UpdateCanvasSortingLayer(); }

void XUICanvasInWnd::Start() {
  // Must come first: it fills uiCanvasWnd, which the registration below needs.
  GetCanvasInWndOrder();
  if (XUICanvasWnd* wnd = uiCanvasWnd.Get()) wnd->OnInWndStart(this);
  // Looked up afresh, so a raycaster handed in through a setter before Start is replaced by the
  // object's own.
  _xUIRectRaycaster = engine::Ref<XUIRectRaycaster>(GetComponent<XUIRectRaycaster>());
  _graphicRaycaster = engine::Ref<engine::GraphicRaycaster>(GetComponent<engine::GraphicRaycaster>());
}

void XUICanvasInWnd::OnDestroy() {
  if (XUICanvasWnd* wnd = uiCanvasWnd.Get()) wnd->OnInWndDestroy(this);
}

void XUICanvasInWnd::GetCanvasInWndOrder() {
  engine::Transform* t = transform();
  if (!t) return;
  // The count is the sibling index plus one for each ancestor up to and including the band. A
  // canvas at sibling index 2 in a window directly under the band gets 2 + 1 + 1 = 4; with the
  // window at 200 it draws at 204.
  int count = t->GetSiblingIndex();
  const std::string band = XEngineVarient::FindXSortingLayer(sortingLayer);
  for (engine::Transform* below = t, *up = t->parent(); up; below = up, up = up->parent()) {
    ++count;
    const std::string& name = up->gameObject()->name();
    if (XString::StringSameWith(name, band, true)) {
      // below trails up by one step, so here it is the band's direct child. Without a match
      // uiCanvasWnd keeps the value it had.
      uiCanvasWnd = engine::Ref<XUICanvasWnd>(below->GetComponent<XUICanvasWnd>());
      break;
    }
  }
  XUICanvasWnd* wnd = uiCanvasWnd.Get();
  if (!wnd) return;
  // A positive offset is kept, so a copy of a started canvas does not count again.
  if (sortOrderInWnd <= 0) sortOrderInWnd = count;
  sortingOrderId = wnd->sortingOrder() + sortOrderInWnd;
  UpdateCanvasSortId();
}

void XUICanvasInWnd::OnChangeSortOrder(int newOrder) {
  sortingOrderId = newOrder + sortOrderInWnd;
  UpdateCanvasSortId();
}

void XUICanvasInWnd::UpdateCanvasSortId() {
  if (engine::Canvas* c = canvasInWnd()) c->set_sortingOrder(sortingOrderId);
}

void XUICanvasInWnd::UpdateCanvasSortingLayer() {
  // Undefined leaves the canvas on the layer it already has.
  if (sortingLayer == XSortingLayer::Undefined) return;
  if (engine::Canvas* c = canvasInWnd()) c->set_sortingLayerName(XEngineVarient::FindXSortingLayer(sortingLayer));
}

void XUICanvasInWnd::SetRaycasterEnable(bool isEnable) {
  if (XUIRectRaycaster* r = xUIRectRaycaster(); r && r->enabled() != isEnable) r->set_enabled(isEnable);
  if (engine::GraphicRaycaster* g = graphicRaycaster(); g && g->enabled() != isEnable) g->set_enabled(isEnable);
}

std::shared_ptr<engine::Component> XUICanvasInWnd::Clone() const {
  auto c = std::make_shared<XUICanvasInWnd>();
  c->uiCanvasWnd = uiCanvasWnd;
  c->sortingLayer = sortingLayer;
  c->sortOrderInWnd = sortOrderInWnd;
  c->sortingOrderId = sortingOrderId;
  c->set_enabled(enabled());
  return c;
}

void XUICanvasInWnd::RemapReferences(const engine::ObjectRemap& map) {
  // Clone copies the reference unchanged, so it names the source's window until it is passed
  // through the map.
  uiCanvasWnd = map.Remap(uiCanvasWnd);
}
