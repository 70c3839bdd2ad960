#pragma once
// XUIScrollItem: the relay on a list item that passes the drags and wheel turns landing on the
// item to the list that owns it (while the list runs). The list puts one on every item it
// draws; a drag that takes the item out switches it off meanwhile.

#include <memory>

#include "engine/MonoBehaviour.h"
#include "engine/ui/EventHandlers.h"

class XUIScrollRect;

class XUIScrollItem : public engine::MonoBehaviour,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler,
                      public engine::IScrollHandler {
 public:
  engine::Ref<XUIScrollRect> scrollRect;

  // The item's relay to the list, added when there is none.
  static XUIScrollItem* AttachTo(XUIScrollRect& list, engine::GameObject& item);
  // The list is set, active and enabled.
  bool IsValidScrollRect();

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnScroll(engine::PointerEventData& eventData) override;

  std::shared_ptr<engine::Component> Clone() const override;
};
