#pragma once
// Class wrappers of the UI framework (module Tovrin): the UI manager.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XUIManager(script::Registrar& r);
}  // namespace bindings
