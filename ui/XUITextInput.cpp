/*
 * Relays the field's end-of-edit event to the script subscribers held in mEndEdit. The relay is
 * bound on waking and removed on destruction by an equal binding of the same object and method.
 */
#include "ui/XUITextInput.h"

#include "engine/GameObject.h"
#include "net/XWxMini.h"

void XUITextInput::Awake() {
  engine::InputField::Awake();
  onEndEdit().Add(engine::Event<std::string>::Handler::Bind(this, &XUITextInput::EndEdit));
  XWxMini::SetTextInputFieldUp(gameObject());
}

void XUITextInput::OnDestroy() {
  onEndEdit().Remove(engine::Event<std::string>::Handler::Bind(this, &XUITextInput::EndEdit));
  engine::InputField::OnDestroy();
}

void XUITextInput::OnEndEdit_AddFunc(const script::sys::Action_string::Ptr& f) {
  if (!f) return;
  mEndEdit.Remove(f);
  mEndEdit.Add(f);
}

void XUITextInput::EndEdit(std::string text) { mEndEdit(std::move(text)); }
