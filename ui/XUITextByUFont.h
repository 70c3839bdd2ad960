#pragma once
// XUITextByUFont: the toolkit's plain font text, never a raycast target, drawn with the system's
// font shader ("QV/UI/Default_Font") on its font's material.

#include <memory>

#include "engine/ui/Text.h"

class XUITextByUFont : public engine::Text {
 protected:
  void Awake() override;
  std::shared_ptr<engine::Component> Clone() const override;
};
