/*
 * Flips the toggle on a left click while it is interactable, and clones its state without its
 * listeners.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  set_isOn(!mIsOn);
}

std::shared_ptr<Component> Toggle::Clone() const {
  auto c = std::make_shared<Toggle>();
  CopyToggleState(*c);
  return c;
}

}  // namespace engine
