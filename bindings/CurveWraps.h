#pragma once
// Class wrappers of curves (module Tovrin): Bezier curves, the scenes' way curves and the roads
// extruded along them.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XBezier(script::Registrar& r);
void Wrap_XWayCurveMeta(script::Registrar& r);
void Wrap_XWayMeshExtrusion(script::Registrar& r);
void Wrap_XWayMeshExtrusSegArgs(script::Registrar& r);
}  // namespace bindings
