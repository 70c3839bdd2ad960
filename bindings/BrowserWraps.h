#pragma once
// Script classes of the desktop browser components (module Tovrin): the base, the 3D browser
// on a mesh and the 2D browser on a UI image.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XCefBrowserBase(script::Registrar& r);
void Wrap_XCefBrowser2D(script::Registrar& r);
void Wrap_XCefBrowser(script::Registrar& r);
}  // namespace bindings
