#pragma once
// Class wrappers of the patch update's script-visible classes (module Tovrin) and the callback
// types scripts hand to the update manager.

#include <cstdint>
#include <string>

#include "core/script/ScriptDelegate.h"

namespace script {
class Registrar;
}

namespace bindings {

// The script-facing form of XUpdateManager::UpdateCallback (the two checks' native callback).
struct UpdateDelegate {
  struct UpdateCallbackTag;
  using UpdateCallback =
      script::Delegate<void(int32_t ret, std::string result, float progress), UpdateCallbackTag>;
};

// The script-facing form of XUManager::ManagerInitDone, the callback of a manager's
// asynchronous initialisation step (InitLoad).
struct ManagerDelegate {
  struct ManagerInitDoneTag;
  using ManagerInitDone = script::Delegate<void(int32_t ret), ManagerInitDoneTag>;
};

void Wrap_XUpdateInterface(script::Registrar& r);
void Wrap_XUpdateManager(script::Registrar& r);

}  // namespace bindings
