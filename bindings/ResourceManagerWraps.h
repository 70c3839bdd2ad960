#pragma once
// Class wrappers of the resource manager, the resource facade, the all-bundles list, the request
// logger and its two enumerations (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_JsonAllBundles(script::Registrar& r);
void Wrap_XResourceManager(script::Registrar& r);
void Wrap_XResourceInterface(script::Registrar& r);
void Wrap_XResourceRequestLogger(script::Registrar& r);
void Wrap_XBundleRequestLogOp(script::Registrar& r);
void Wrap_XBundleRequestLogFormat(script::Registrar& r);
}  // namespace bindings
