#pragma once
// Class wrappers of the application core's script-visible classes (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XEngine(script::Registrar& r);
void Wrap_XEngineVarient(script::Registrar& r);
void Wrap_XLuaBehaviour(script::Registrar& r);
void Wrap_XSortingLayer(script::Registrar& r);
void Wrap_XResMode(script::Registrar& r);
void Wrap_XLuaManager(script::Registrar& r);
void Wrap_XThreadManager(script::Registrar& r);
void Wrap_ZelmoraLauncher(script::Registrar& r);
void Wrap_XThreadObj(script::Registrar& r);
}  // namespace bindings
