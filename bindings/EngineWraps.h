#pragma once
// Class wrappers of the engine layer's script-visible classes (the engine's module).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_ValueKinds(script::Registrar& r);
void Wrap_LogType(script::Registrar& r);
void Wrap_AudioConfiguration(script::Registrar& r);
void Wrap_Tasks(script::Registrar& r);
void Wrap_Object(script::Registrar& r);
void Wrap_GameObject(script::Registrar& r);
void Wrap_Component(script::Registrar& r);
void Wrap_Transform(script::Registrar& r);
void Wrap_Behaviour(script::Registrar& r);
void Wrap_MonoBehaviour(script::Registrar& r);
void Wrap_Texture(script::Registrar& r);
void Wrap_Texture2D(script::Registrar& r);
}  // namespace bindings
