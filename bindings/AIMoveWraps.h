#pragma once
// Class wrappers of crowd movement (module Tovrin): crowd agents and managers, the movement
// styles' settings and enumerations, obstacle records and agent event lists.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XAIMoveAgent(script::Registrar& r);
void Wrap_XAIMoveTo(script::Registrar& r);
void Wrap_XAIMoveManager(script::Registrar& r);
void Wrap_XAIStyle(script::Registrar& r);
void Wrap_XAIStyleFlockReynoldParam(script::Registrar& r);
void Wrap_XAIStyleFlockReynoldAgentParam(script::Registrar& r);
void Wrap_XAIStyleFlockReynold(script::Registrar& r);
void Wrap_XAIStyleRVO2DParam(script::Registrar& r);
void Wrap_XAIStyleRVO2DAgentParam(script::Registrar& r);
void Wrap_XAIStyleRVO2DLayer(script::Registrar& r);
void Wrap_XAIMoveAgentEvtMgr(script::Registrar& r);
void Wrap_XAIMoveObstacle(script::Registrar& r);
void Wrap_XAgentBaseEvtMgr(script::Registrar& r);
}  // namespace bindings
