#pragma once
// The UI text-input field: its text (shown by its text component), the caret position in
// characters, and the keyboard focus. A pointer press on a running field selects it in the
// current event system and gives it the focus; losing the selection, or switching off, takes
// the focus away and ends the editing (onEndEdit, with the text). While focused, the current
// input module's input composes (IME on).

#include <string>

#include "engine/Event.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"

namespace engine {

class BaseInput;

class InputField : public MonoBehaviour,
                   public IPointerDownHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  const std::string& text() const { return mText; }
  // Also shown by the text component; the caret stays within the new text.
  void set_text(std::string text);
  Text* textComponent() const { return mTextComponent.Get(); }
  void set_textComponent(Text* text);

  // In characters (UTF-8 code points), 0 to the text's length.
  int caretPosition() const { return mCaretPosition; }
  void set_caretPosition(int position);
  // The text's length in characters.
  int textLength() const;

  bool isFocused() const { return mFocused; }
  Event<std::string>& onEndEdit() { return mOnEndEdit; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

 protected:
  void OnDisable() override;

 private:
  static BaseInput* CurrentInput();

  std::string mText;
  Ref<Text> mTextComponent;
  int mCaretPosition = 0;
  bool mFocused = false;
  Event<std::string> mOnEndEdit;
};

}  // namespace engine
