#pragma once
// Class wrappers of the server connections' script-visible classes (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XNetRet(script::Registrar& r);
void Wrap_XSocketMode(script::Registrar& r);
void Wrap_XNetStreamWriter(script::Registrar& r);
void Wrap_XNetStreamReader(script::Registrar& r);
void Wrap_XNetworkManager(script::Registrar& r);
}  // namespace bindings
