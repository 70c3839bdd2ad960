// The UI event system's parts: the current system and module, the module's input source and
// its override, sending events to handlers, and the text-input field's focus.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/BaseInput.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;

// Members are built in the order written, and the order matters: the world comes before the
// objects made in it, and esObj before the two components added to it.
struct UiWorld : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  GameObject* esObj = GameObject::Create("EventSystem");
  engine::EventSystem* es = esObj->AddComponent<engine::EventSystem>();
  engine::BaseInputModule* module = esObj->AddComponent<engine::BaseInputModule>();

  // The text component sits on a child object of the field and must be set by hand, as the field
  // shows its content through it.
  engine::InputField* Field(const std::string& name) {
    auto* f = GameObject::Create(name)->AddComponent<engine::InputField>();
    auto* label = GameObject::Create(name + "Text");
    label->transform()->SetParent(f->transform(), false);
    f->set_textComponent(label->AddComponent<engine::Text>());
    return f;
  }
  // Sends the pointer-down straight to the field's object, so the tests need no raycast or real
  // pointer.
  void Press(engine::InputField* f) {
    engine::PointerEventData data(es);
    engine::ExecuteEvents::Execute(f->gameObject(), data, engine::ExecuteEvents::pointerDownHandler);
  }
};

TEST_F(UiWorld, TheFirstRunningSystemAndModuleAreCurrent) {
  // Started after es, so es stays current until it is switched off.
  auto* other = GameObject::Create("Other")->AddComponent<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::current(), es);
  // Both modules sit on one object; the earlier one wins until it is disabled, and then the next
  // running one takes over without a step.
  auto* second = esObj->AddComponent<engine::BaseInputModule>();
  EXPECT_EQ(es->currentInputModule(), module);
  module->set_enabled(false);
  EXPECT_EQ(es->currentInputModule(), second);
  EXPECT_EQ(second->eventSystem(), es);
  es->set_enabled(false);
  EXPECT_EQ(engine::EventSystem::current(), other);
  // es is still disabled at this point, so with the other system destroyed there is no running one
  // and current is null.
  engine::DestroyImmediate(other->gameObject());
  EXPECT_EQ(engine::EventSystem::current(), nullptr);
}

TEST_F(UiWorld, AModuleReadsItsOwnPlainInputUnlessAnOverrideIsAlive) {
  struct Redirect : engine::BaseInput {};
  auto* redirect = esObj->AddComponent<Redirect>();  // a derived source on the same object is not the own one
  engine::BaseInput* own = module->input();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, redirect);
  EXPECT_EQ(module->input(), own);  // added once
  // The two are the redirect and the plain input the module added for itself on the first call.
  // Calling input() again must not add a third.
  EXPECT_EQ(esObj->GetComponents<engine::BaseInput>().size(), 2u);

  auto* over = GameObject::Create("over")->AddComponent<Redirect>();
  module->set_inputOverride(over);
  EXPECT_EQ(module->input(), over);
  module->set_inputOverride(nullptr);
  EXPECT_EQ(module->input(), own);
  // The override is destroyed while still set. The module has to notice this, report null and fall
  // back to its own input rather than hand out a dead object.
  module->set_inputOverride(over);
  engine::DestroyImmediate(over->gameObject());
  EXPECT_EQ(module->inputOverride(), nullptr);
  EXPECT_EQ(module->input(), own);
}

TEST_F(UiWorld, APressFocusesTheFieldAndSelectingAnotherTakesTheFocusAway) {
  auto* a = Field("A");
  auto* b = Field("B");
  // The é takes two bytes in UTF-8, so the text is six bytes but five characters.
  a->set_text("héllo");
  EXPECT_EQ(a->textComponent()->text(), "héllo");
  EXPECT_EQ(a->textLength(), 5);  // characters, not bytes
  // A caret past the end is clamped to the length, 5.
  a->set_caretPosition(99);
  EXPECT_EQ(a->caretPosition(), 5);

  Press(a);
  EXPECT_TRUE(a->isFocused());
  EXPECT_EQ(es->currentSelectedGameObject(), a->gameObject());
  // Focusing a field turns text composition on in the module's input; giving up the focus below
  // puts it back to Auto.
  EXPECT_EQ(module->input()->imeCompositionMode(), engine::IMECompositionMode::On);

  // Selecting b deselects a, so at most one of the two holds the focus.
  Press(b);
  EXPECT_FALSE(a->isFocused());
  EXPECT_TRUE(b->isFocused());
  b->set_enabled(false);  // switching off gives the focus up
  EXPECT_FALSE(b->isFocused());
  EXPECT_EQ(module->input()->imeCompositionMode(), engine::IMECompositionMode::Auto);
  Press(b);  // a switched-off field hears nothing
  EXPECT_FALSE(b->isFocused());

  // The caret stood at 5; a shorter text must pull it back inside.
  a->set_text("");
  EXPECT_EQ(a->caretPosition(), 0);
}

// Notes its name on each press and can be told to throw or to start a selection from within
// OnSelect, the two awkward things a handler may do during a dispatch.
struct Recorder : engine::MonoBehaviour, engine::IPointerDownHandler, engine::ISelectHandler {
  std::vector<std::string>* calls = nullptr;
  bool throwing = false;
  engine::EventSystem* selectFrom = nullptr;
  void OnPointerDown(engine::PointerEventData&) override {
    calls->push_back(name());
    if (throwing) throw std::runtime_error("handler broke");
  }
  void OnSelect(engine::BaseEventData&) override {
    if (selectFrom) selectFrom->SetSelectedGameObject(nullptr);
  }
};

TEST_F(UiWorld, EveryRunningHandlerHearsTheEventEvenWhenOneThrows) {
  std::vector<std::string> calls;
  auto* go = GameObject::Create("h");
  auto* first = go->AddComponent<Recorder>();
  auto* off = go->AddComponent<Recorder>();
  auto* last = go->AddComponent<Recorder>();
  for (auto* r : {first, off, last}) r->calls = &calls;
  first->throwing = true;
  off->set_enabled(false);
  engine::PointerEventData data(es);
  // True means some handler took the event, even though one of them threw. An object without
  // handlers gives false.
  EXPECT_TRUE(engine::ExecuteEvents::Execute(go, data, engine::ExecuteEvents::pointerDownHandler));
  // The throwing one and the last one were called; the disabled one in between was skipped.
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "handler broke"));
  EXPECT_FALSE(engine::ExecuteEvents::Execute(GameObject::Create("none"), data,
                                              engine::ExecuteEvents::pointerDownHandler));

  // a selection made from inside a selection is refused and the first one stands
  last->selectFrom = es;
  // OnSelect tries to clear the selection while it is still being made. The inner call only logs
  // an error, so go stays selected.
  es->SetSelectedGameObject(go);
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "Attempting to select while already selecting an object."));
  EXPECT_EQ(es->currentSelectedGameObject(), go);
}

}  // namespace
