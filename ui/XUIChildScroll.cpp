/*
 * Routes drag and wheel events either to the base scroll view or to the parent object. OnBeginDrag
 * fixes the direction, later events ask Keeps and so take the same route, and OnEndDrag clears it.
 * The parent is tested again at each of them, so if it goes in mid-drag the rest is handled here.
 */
#include "ui/XUIChildScroll.h"

#include <cmath>

#include "engine/GameObject.h"

using engine::ExecuteEvents;

bool XUIChildScroll::Keeps() const {
  if (!parentScrollObj.Get()) return true;
  // None matches neither test, so outside a drag the parent gets the event even when both axes
  // scroll.
  return (m_Horizontal && dragBeginDirection == DragDirection::Horizontal) ||
         (m_Vertical && dragBeginDirection == DragDirection::Vertical);
}

void XUIChildScroll::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
  // The direction is not known yet, so this view prepares for the drag and the parent is not told.
  StandardScrollRect::OnInitializePotentialDrag(eventData);
}

void XUIChildScroll::OnBeginDrag(engine::PointerEventData& eventData) {
  // Signs are ignored: a delta of (5, -8) is vertical, and is kept here if m_Vertical is set.
  if (parentScrollObj.Get()) {
    // ties count as vertical
    dragBeginDirection = std::fabs(eventData.delta.x) > std::fabs(eventData.delta.y) ? DragDirection::Horizontal
                                                                                      : DragDirection::Vertical;
  }
  if (Keeps())
    StandardScrollRect::OnBeginDrag(eventData);
  else
    ExecuteEvents::Execute(parentScrollObj.Get(), eventData, ExecuteEvents::beginDragHandler);
}

void XUIChildScroll::OnDrag(engine::PointerEventData& eventData) {
  if (Keeps())
    StandardScrollRect::OnDrag(eventData);
  else
    ExecuteEvents::Execute(parentScrollObj.Get(), eventData, ExecuteEvents::dragHandler);
}

void XUIChildScroll::OnEndDrag(engine::PointerEventData& eventData) {
  if (Keeps())
    StandardScrollRect::OnEndDrag(eventData);
  else
    ExecuteEvents::Execute(parentScrollObj.Get(), eventData, ExecuteEvents::endDragHandler);
  // Cleared after the dispatch, since Keeps needs the direction to send the end to whoever got the
  // beginning.
  dragBeginDirection = DragDirection::None;
}

void XUIChildScroll::OnScroll(engine::PointerEventData& eventData) {
  if (Keeps())
    StandardScrollRect::OnScroll(eventData);
  else
    ExecuteEvents::Execute(parentScrollObj.Get(), eventData, ExecuteEvents::scrollHandler);
}

std::shared_ptr<engine::Component> XUIChildScroll::Clone() const {
  auto c = std::make_shared<XUIChildScroll>();
  CopyScrollRectState(*c);
  // The drag direction is not copied, so a copy made in mid-drag starts with None.
  c->parentScrollObj = parentScrollObj;
  return c;
}

void XUIChildScroll::RemapReferences(const engine::ObjectRemap& map) {
  StandardScrollRect::RemapReferences(map);
  parentScrollObj = map.Remap(parentScrollObj);
}
