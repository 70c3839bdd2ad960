#pragma once
// Class wrappers of the pak archives' script-visible classes (module Tovrin): the archive with its
// head, the version records and files, and the native helper library's facade.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_QVlibDLL(script::Registrar& r);
void Wrap_JsonVersion_pak(script::Registrar& r);
void Wrap_JsonVersion_app(script::Registrar& r);
void Wrap_XPakVersion(script::Registrar& r);
void Wrap_XPakFile(script::Registrar& r);
void Wrap_XAppVersion(script::Registrar& r);
void Wrap_XVersion(script::Registrar& r);
void Wrap_XPakFileHead(script::Registrar& r);
}  // namespace bindings
