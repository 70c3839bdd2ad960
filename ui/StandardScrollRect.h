#pragma once
// The toolkit's standard scroll view: the scroll view's geometry, drag and motion, with the
// content following inertia and the elastic pull itself (a virtual list decides that instead).

#include <memory>

#include "ui/UScrollRect.h"

class StandardScrollRect : public UScrollRect {
 public:
  bool OnLateUpdate_PositionByVelocity(engine::Vector2 position) override {
    return SetContentAnchoredPosition(position, OnScrollFromTag::OnLateUpdate_PositionByVelocity);
  }
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<StandardScrollRect>();
    CopyScrollRectState(*c);
    return c;
  }
};
