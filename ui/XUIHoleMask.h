#pragma once
// XUIHoleMask: a stencil mask that is a hole: while it runs, a hit on the graphics below it
// counts only outside its rectangle, so a tap inside reaches what lies behind; switched off, it
// refuses no point.

#include <memory>

#include "engine/ui/Mask.h"

class XUIHoleMask : public engine::Mask {
 public:
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};
