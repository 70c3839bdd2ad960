#pragma once
// Class wrappers of the world map (module Tovrin): the map view and the map model constants.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XSLGModelConst(script::Registrar& r);
void Wrap_XWorldMap(script::Registrar& r);
}  // namespace bindings
