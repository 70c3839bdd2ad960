/*
 * Keeps two sorting values ready for a rectangle hit area, so readers of the fields need no
 * search. Start and a change of parent look up the sources, and Update then copies a value
 * whenever its source has moved on. A remembered raycaster short-cuts the lookup until it is
 * reset.
 */
#include "ui/XUIRectTrans.h"

#include "engine/GameObject.h"
#include "ui/XUIRectRaycaster.h"

engine::RectTransform* XUIRectTrans::rectTransform() {
  if (!_rectTransform) _rectTransform = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
  return _rectTransform.Get();
}

int XUIRectTrans::RaycasterOrder() const {
  const XUIRectRaycaster* r = uiRectRaycaster.Get();
  const engine::Canvas* c = r ? r->canvas() : nullptr;
  return c ? c->sortingOrder() : 0;
}

void XUIRectTrans::FindCanvasSortingOrder() {
  if (uiRectRaycaster.Get()) {
    const int order = RaycasterOrder();
    if (uiRectSortingOrder != order) uiRectSortingOrder = order;
    return;
  }
  // The object itself is tried first, then its parents. When none has a raycaster,
  // uiRectSortingOrder keeps its last value.
  for (const engine::GameObject* go = gameObject(); go; go = go->parentObject()) {
    if (XUIRectRaycaster* r = go->GetComponent<XUIRectRaycaster>()) {
      uiRectRaycaster = engine::Ref<XUIRectRaycaster>(r);
      uiRectSortingOrder = RaycasterOrder();
      return;
    }
  }
}

void XUIRectTrans::FindUIGraphicDepth(int) {
  // The first call only remembers the graphic; its depth is copied by a later call or by the next
  // Update.
  if (engine::Graphic* g = uiRectGraphicPrev.Get()) {
    uiRectDepth = g->depth();
  } else {
    uiRectGraphicPrev = engine::Ref<engine::Graphic>(GetComponent<engine::Graphic>());
  }
}

void XUIRectTrans::FindAllCanvasSortingOrder(engine::Transform* theTrans) {
  engine::GameObject* go = theTrans ? theTrans->gameObject() : nullptr;
  if (!engine::IsAlive(go)) return;
  for (XUIRectTrans* t : go->GetComponentsInChildren<XUIRectTrans>(true)) t->FindCanvasSortingOrder();
}

void XUIRectTrans::Start() {
  FindCanvasSortingOrder();
  FindUIGraphicDepth(0);
}

void XUIRectTrans::OnTransformParentChanged() {
  // Without the reset the old raycaster would still answer and the new parents would not be
  // searched.
  uiRectRaycaster.Reset();
  FindCanvasSortingOrder();
  FindUIGraphicDepth(0);
}

void XUIRectTrans::Update() {
  if (uiRectRaycaster.Get()) {
    const int order = RaycasterOrder();
    if (order != uiRectSortingOrder) uiRectSortingOrder = order;
  }
  if (const engine::Graphic* g = uiRectGraphicPrev.Get(); g && g->depth() != uiRectDepth) uiRectDepth = g->depth();
}

std::shared_ptr<engine::Component> XUIRectTrans::Clone() const {
  auto c = std::make_shared<XUIRectTrans>();
  c->raycastTarget = raycastTarget;
  c->uiRectDragging = uiRectDragging;
  c->set_enabled(enabled());
  return c;
}
