#pragma once
// XUITextInput: the text-input field with a script event for the end of editing, each function
// subscribed once. On the web build it asks the platform to raise its text input (nothing on a
// phone).

#include <string>

#include "core/script/SystemDelegates.h"
#include "engine/ui/InputField.h"

class XUITextInput : public engine::InputField {
 public:
  // Subscribes `f` to the end of editing, dropping an earlier subscription of it; none is ignored.
  void OnEndEdit_AddFunc(const script::sys::Action_string::Ptr& f);
  const script::Event<script::sys::Action_string>& endEditHandlers() const { return mEndEdit; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void EndEdit(std::string text);
  script::Event<script::sys::Action_string> mEndEdit;
};
