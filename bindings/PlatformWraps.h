#pragma once
// The platform facade's script class as far as the host and the demo need it (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_ZelmoraWrap(script::Registrar& r);
}  // namespace bindings
