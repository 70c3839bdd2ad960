#pragma once
// Class wrappers of the map models (module Tovrin): the model component, the clip and clip-group
// tables, the play and shadow modes.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XSLGModelMeta(script::Registrar& r);
void Wrap_XSLGModelAnim(script::Registrar& r);
void Wrap_XSLGModelAnimGroup(script::Registrar& r);
void Wrap_XSLGAnimPlayMode(script::Registrar& r);
void Wrap_XSLGAnimShadowMode(script::Registrar& r);
}  // namespace bindings
