#pragma once
// Class wrappers of the resource manager's helper classes: the clear modes, the resource utility,
// resource groups and tags (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XResClearMode(script::Registrar& r);
void Wrap_XResourceUtility(script::Registrar& r);
void Wrap_XResourceGroup(script::Registrar& r);
void Wrap_XResourceTag(script::Registrar& r);
}  // namespace bindings
