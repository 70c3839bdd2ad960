/*
 * Finds or adds the listener on an object and passes UI events on to its script callbacks.
 */
#include "ui/XUIEventListener.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"

XUIEventListener* XUIEventListener::Get(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* listener = go->GetComponent<XUIEventListener>()) return listener;
  return go->AddComponent<XUIEventListener>();
}

// The record is copied, so a script's changes to it do not reach the caller's record. A script
// error ends here in the log.
template <class D, class Data>
void XUIEventListener::Tell(const script::Callback<D>& callback, Data& eventData) {
  if (!callback) return;
  try {
    (*callback)(gameObject(), std::make_shared<Data>(eventData));
  } catch (const std::exception& e) {
    engine::Debug::LogException(e.what());
  }
}

std::shared_ptr<engine::Component> XUIEventListener::Clone() const {
  auto c = std::make_shared<XUIEventListener>();
  // The trigger's own entries are copied along with the callbacks; a callback field added to the
  // class needs a line here too.
  c->triggers = triggers;
  c->onBeginDrag = onBeginDrag;
  c->onDrag = onDrag;
  c->onDrop = onDrop;
  c->onEndDrag = onEndDrag;
  c->onInitializePotentialDrag = onInitializePotentialDrag;
  c->onPointerEnter = onPointerEnter;
  c->onPointerExit = onPointerExit;
  c->onCancel = onCancel;
  c->onDeselect = onDeselect;
  c->onSelect = onSelect;
  c->onSubmit = onSubmit;
  c->onMove = onMove;
  return c;
}
