#pragma once
// Class wrappers of waypoints and the linear mover (module Tovrin): the waypoint worker, its
// graph and move mode, and the mover.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XWayPointWorker(script::Registrar& r);
void Wrap_XWayPointMeta(script::Registrar& r);
void Wrap_XWayPointMoveMode(script::Registrar& r);
void Wrap_XMoveMeta(script::Registrar& r);
}  // namespace bindings
