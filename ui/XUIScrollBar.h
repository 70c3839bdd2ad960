#pragma once
// XUIScrollBar: a scroll bar whose handle follows the pointer from the moment it is pressed.

#include <memory>

#include "ui/UScrollbar.h"

class XUIScrollBar : public UScrollbar {
 public:
  // Runs the potential-drag, begin-drag and drag handling with the press, in that order,
  // instead of the bar's own press handling.
  void OnPointerDown(engine::PointerEventData& eventData) override {
    OnInitializePotentialDrag(eventData);
    OnBeginDrag(eventData);
    OnDrag(eventData);
  }
  std::shared_ptr<engine::Component> Clone() const override;
};

inline std::shared_ptr<engine::Component> XUIScrollBar::Clone() const {
  auto c = std::make_shared<XUIScrollBar>();
  CopyScrollbarState(*c);
  return c;
}
