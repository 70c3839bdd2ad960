/*
 * Forwards pointer events from an item to its list and drops them while the list is gone, inactive
 * or disabled. The start of a drag goes through the event system; the other events are direct
 * calls on the list.
 */
#include "ui/XUIScrollItem.h"

#include "engine/GameObject.h"
#include "ui/XUIScrollRect.h"

XUIScrollItem* XUIScrollItem::AttachTo(XUIScrollRect& list, engine::GameObject& item) {
  XUIScrollItem* relay = item.GetComponent<XUIScrollItem>();
  if (!relay) relay = item.AddComponent<XUIScrollItem>();
  // Set on every call, so a relay already present on a reused copy is turned to the list that now
  // draws it.
  if (relay) relay->scrollRect = engine::Ref<XUIScrollRect>(&list);
  return relay;
}

bool XUIScrollItem::IsValidScrollRect() {
  XUIScrollRect* list = scrollRect.Get();
  return list && list->isActiveAndEnabled();
}

void XUIScrollItem::OnBeginDrag(engine::PointerEventData& eventData) {
  // Through the event system, so the list's whole begin-drag handling runs.
  if (IsValidScrollRect())
    engine::ExecuteEvents::Execute(scrollRect->gameObject(), eventData, engine::ExecuteEvents::beginDragHandler);
}

void XUIScrollItem::OnDrag(engine::PointerEventData& eventData) {
  if (IsValidScrollRect()) scrollRect->OnDrag(eventData);
}

void XUIScrollItem::OnEndDrag(engine::PointerEventData& eventData) {
  if (IsValidScrollRect()) scrollRect->OnEndDrag(eventData);
}

void XUIScrollItem::OnScroll(engine::PointerEventData& eventData) {
  if (IsValidScrollRect()) scrollRect->OnScroll(eventData);
}

std::shared_ptr<engine::Component> XUIScrollItem::Clone() const {
  auto c = std::make_shared<XUIScrollItem>();
  c->scrollRect = scrollRect;
  return c;
}
