#pragma once
// Class wrappers of the patch update's script-visible classes (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XUpdateInterface(script::Registrar& r);
void Wrap_XUpdateManager(script::Registrar& r);
}  // namespace bindings
