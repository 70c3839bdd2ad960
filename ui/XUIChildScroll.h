#pragma once
// XUIChildScroll: a scroll view inside another that keeps the drags running along an axis it
// scrolls and hands the others (and, outside a drag, every wheel turn) to a parent object.
// The choice is made when a drag begins. Without a parent object it is a plain scroll view.

#include <memory>

#include "ui/StandardScrollRect.h"

class XUIChildScroll : public StandardScrollRect {
 public:
  enum class DragDirection { None = 0, Horizontal = 1, Vertical = 2 };

  engine::Ref<engine::GameObject> parentScrollObj;
  DragDirection dragBeginDirection = DragDirection::None;

  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnScroll(engine::PointerEventData& eventData) override;

  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  // True when this view handles the event itself.
  bool Keeps() const;
};
