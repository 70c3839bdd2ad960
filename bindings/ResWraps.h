#pragma once
// Class wrappers of the asset subsystem's script-visible classes (the framework's module).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XSimplePool(script::Registrar& r);
void Wrap_XImageCompressUtil(script::Registrar& r);
void Wrap_XImageCompress(script::Registrar& r);
void Wrap_XImageCompressMeta(script::Registrar& r);
}  // namespace bindings
