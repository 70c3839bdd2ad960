#pragma once
// The base of the event system's input modules: it sits on the event system's object and reads
// its input through input(), which is the override while one is set and alive, else the
// module's own source (a plain BaseInput on the same object, added when first needed).

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/BaseInput.h"

namespace engine {

class EventSystem;

class BaseInputModule : public MonoBehaviour {
 public:
  BaseInput* input();
  BaseInput* inputOverride() const { return mInputOverride.Get(); }
  // Null restores the module's own source.
  void set_inputOverride(BaseInput* input) { mInputOverride = Ref<BaseInput>(input); }
  // The event system on the module's object.
  EventSystem* eventSystem() const;

  // One frame of the module's work while it is the current module; the base has none.
  virtual void Process() {}

 private:
  Ref<BaseInput> mInputOverride;
  Ref<BaseInput> mDefaultInput;
};

}  // namespace engine
