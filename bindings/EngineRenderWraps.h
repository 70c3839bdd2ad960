#pragma once
// Class wrappers of the engine's rendering values that framework members hand to the scripts
// (the engine's module): the per-renderer property block.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_MaterialPropertyBlock(script::Registrar& r);
}  // namespace bindings
