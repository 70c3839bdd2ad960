#pragma once
// Class wrappers of the lightmap manager and agent (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XLightmapManager(script::Registrar& r);
void Wrap_XLightmapAgent(script::Registrar& r);
}  // namespace bindings
