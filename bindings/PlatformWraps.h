#pragma once
// Script classes of the platform bridges (module Tovrin): the facade, the channel SDK, the
// mini-game layer and the browser arguments.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_ZelmoraWrap(script::Registrar& r);
void Wrap_XSDKConst(script::Registrar& r);
void Wrap_XSDKManager(script::Registrar& r);
void Wrap_XWxMini(script::Registrar& r);
void Wrap_XWxMiniPlayerPrefs(script::Registrar& r);
void Wrap_XCefBrowserArgs(script::Registrar& r);
}  // namespace bindings
