#include "engine/ui/BaseInputModule.h"

#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace engine {

BaseInput* BaseInputModule::input() {
  if (BaseInput* o = mInputOverride.Get()) return o;
  if (BaseInput* d = mDefaultInput.Get()) return d;
  GameObject* go = gameObject();
  if (!IsAlive(go)) return nullptr;
  // Only a plain source: a derived one on the same object is some component's redirection.
  for (BaseInput* b : go->GetComponents<BaseInput>()) {
    if (typeid(*b) == typeid(BaseInput)) {
      mDefaultInput = Ref<BaseInput>(b);
      return b;
    }
  }
  BaseInput* added = go->AddComponent<BaseInput>();
  mDefaultInput = Ref<BaseInput>(added);
  return added;
}

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

}  // namespace engine
