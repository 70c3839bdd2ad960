/*
 * Hands out drawing orders to the windows of one band and keeps them stacked. The shared state is
 * layerWndList: its last entry is taken as the top window, so a new window is appended and an
 * exchange of orders is followed by a sort. The orders themselves are not stored here but read
 * from the windows.
 */
#include "ui/XUICanvasLayer.h"

#include <algorithm>

#include "core/XEngineVarient.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"

void XUICanvasLayer::Start() {
  if (engine::Canvas* c = canvasLayer()) xSortingLayer = XEngineVarient::FindXSortingLayer(c->sortingLayerName());
}

engine::Canvas* XUICanvasLayer::canvasLayer() {
  if (!_canvasLayer) _canvasLayer = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
  return _canvasLayer.Get();
}

engine::RectTransform* XUICanvasLayer::rectTrans() {
  if (!_rectTrans) _rectTrans = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
  return _rectTrans.Get();
}

XUICanvasRoot* XUICanvasLayer::uiCanvasRoot() { return XUICanvasRoot::Launched(); }

void XUICanvasLayer::Prune() {
  std::erase_if(layerWndList, [](const engine::Ref<XUICanvasWnd>& w) { return !w.Get(); });
}

void XUICanvasLayer::SetLayerSizeDelta(float x, float y) {
  if (engine::RectTransform* r = rectTrans()) r->set_sizeDelta({x, y});
}

XUICanvasWnd* XUICanvasLayer::GetLastLayerWnd() {
  Prune();
  return layerWndList.empty() ? nullptr : layerWndList.back().Get();
}

int XUICanvasLayer::GetLastLayerWndSortOrder() {
  XUICanvasWnd* last = GetLastLayerWnd();
  // Without a window the base is 0, so the first one gets 100.
  return last ? last->sortingOrder() : 0;
}

int XUICanvasLayer::GetNewWndSortOrder() {
  const int order = GetLastLayerWndSortOrder() + XUICanvasLayer_WndPartCount;
  // With windows at 100, 500 and 1000 the next order would be 1100, so they become 100, 200 and
  // 300 and the new one gets 400.
  if (order <= 1000) return order;
  // Each window's order change may close others: the list is held while it is renumbered.
  const auto windows = layerWndList;
  int next = XUICanvasLayer_WndPartCount;
  for (const auto& ref : windows) {
    if (XUICanvasWnd* wnd = ref.Get()) {
      wnd->OnChangeSortOrder(next);
      next += XUICanvasLayer_WndPartCount;
    }
  }
  return next;
}

int XUICanvasLayer::OnWndStart(XUICanvasWnd* wnd) {
  // Must precede the append: otherwise the new window, whose order is not set yet, would itself
  // count as the last one.
  const int order = GetNewWndSortOrder();
  if (engine::IsAlive(wnd)) layerWndList.emplace_back(wnd);
  return order;
}

// The remaining orders keep their gaps: when 200 leaves 100, 200 and 300, the next window still
// gets 400.
void XUICanvasLayer::OnWndDestroy(XUICanvasWnd* wnd) {
  // By identity, alive or not: a window that is going removes itself.
  std::erase_if(layerWndList,
                [wnd](const engine::Ref<XUICanvasWnd>& w) { return !w.Get() || w.Get() == wnd; });
}

void XUICanvasLayer::OnWndToTop(XUICanvasWnd* wnd) {
  XUICanvasWnd* last = GetLastLayerWnd();
  if (!last || last == wnd || !engine::IsAlive(wnd)) return;
  engine::Ref<XUICanvasWnd> moved(wnd), top(last);
  // Read before the change below overwrites it. With 100, 200 and 300, raising the first gives it
  // 300 and drops the former top to 100; the middle one stays.
  const int oldOrder = wnd->sortingOrder();
  wnd->OnChangeSortOrder(last->sortingOrder());
  if (XUICanvasWnd* t = top.Get()) t->OnChangeSortOrder(oldOrder);
  SortWndListByOrder();
}

void XUICanvasLayer::SortWndListByOrder() {
  // Pruned first because the comparison dereferences the entries without a check.
  Prune();
  std::stable_sort(layerWndList.begin(), layerWndList.end(),
                   [](const engine::Ref<XUICanvasWnd>& a, const engine::Ref<XUICanvasWnd>& b) {
                     return a->sortingOrder() < b->sortingOrder();
                   });
  for (std::size_t i = 0; i < layerWndList.size(); ++i) {
    XUICanvasWnd* wnd = layerWndList[i].Get();
    engine::Transform* t = wnd ? wnd->transform() : nullptr;
    if (t && t->GetSiblingIndex() != static_cast<int>(i)) t->SetSiblingIndex(static_cast<int>(i));
  }
}

std::shared_ptr<engine::Component> XUICanvasLayer::Clone() const {
  // The window list is not copied, so a copy starts without windows.
  auto c = std::make_shared<XUICanvasLayer>();
  c->xSortingLayer = xSortingLayer;
  c->set_enabled(enabled());
  return c;
}
