#pragma once
// Class wrappers of navigation: the engine's navigation agent and its avoidance quality (the
// engine's navigation module) and the model agent mover (the global table).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_NavMeshAgent(script::Registrar& r);
void Wrap_ObstacleAvoidanceType(script::Registrar& r);
void Wrap_XModelAgent(script::Registrar& r);
}  // namespace bindings
