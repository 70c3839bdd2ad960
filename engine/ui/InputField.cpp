/*
 * Keeps a text, a caret and a focus flag in step with the event system's selection. A press
 * selects the object first and then activates the field itself, so the focus comes whether or not
 * the selection already did it; the focus flag makes a second activation return at once. Losing
 * the selection and being disabled both end in DeactivateInputField, where the same flag lets the
 * end-edit event fire once per focus.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/ui/EventSystem.h"

namespace engine {

void InputField::set_text(std::string text) {
  mText = std::move(text);
  if (Text* t = mTextComponent.Get()) t->set_text(mText);
  // The caret is limited after the text is stored, because textLength() counts the new text: a
  // caret at 5 moves to 3 when the text becomes "abc".
  mCaretPosition = std::min(mCaretPosition, textLength());
}

void InputField::set_textComponent(Text* text) {
  mTextComponent = Ref<Text>(text);
  if (text) text->set_text(mText);
}

int InputField::textLength() const {
  // Continuation bytes (10xxxxxx) do not start a character.
  return static_cast<int>(std::count_if(
      mText.begin(), mText.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void InputField::set_caretPosition(int position) { mCaretPosition = std::clamp(position, 0, textLength()); }

BaseInput* InputField::CurrentInput() {
  EventSystem* es = EventSystem::current();
  BaseInputModule* module = es ? es->currentInputModule() : nullptr;
  return module ? module->input() : nullptr;
}

void InputField::ActivateInputField() {
  if (mFocused || !isActiveAndEnabled()) return;
  mFocused = true;
  if (BaseInput* in = CurrentInput()) in->set_imeCompositionMode(IMECompositionMode::On);
}

void InputField::DeactivateInputField() {
  if (!mFocused) return;
  // Cleared before the handlers run, so a handler that deactivates the field again returns at the
  // guard and does not raise the event twice.
  mFocused = false;
  if (BaseInput* in = CurrentInput()) in->set_imeCompositionMode(IMECompositionMode::Auto);
  // A handler may destroy the field: it gets its own copy of the text.
  mOnEndEdit.InvokeAll(std::string(mText));
}

void InputField::OnPointerDown(PointerEventData& eventData) {
  if (!isActiveAndEnabled() || eventData.button != PointerEventData::InputButton::Left) return;
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject(), &eventData);
  ActivateInputField();
}

void InputField::OnSelect(BaseEventData&) { ActivateInputField(); }

void InputField::OnDeselect(BaseEventData&) { DeactivateInputField(); }

void InputField::OnDisable() { DeactivateInputField(); }

}  // namespace engine
