#pragma once
// Class wrappers of the zip archive helper, the head-image cache and the UI head-image component
// (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XZipLib(script::Registrar& r);
void Wrap_XLocalAssetManager(script::Registrar& r);
void Wrap_XLocalAssetConst(script::Registrar& r);
void Wrap_XUIImgHeadLocal(script::Registrar& r);
}  // namespace bindings
