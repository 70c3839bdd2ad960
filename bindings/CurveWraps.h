#pragma once
// Class wrappers of curves (module Tovrin): Bezier curves and the scenes' way curves.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XBezier(script::Registrar& r);
void Wrap_XWayCurveMeta(script::Registrar& r);
}  // namespace bindings
