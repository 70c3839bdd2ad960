#pragma once
// Script classes of the desktop browser components (module Tovrin): the base, the 3D browser
// on a mesh and the 2D browser on a UI image.

namespace engine {
class Object;
}
namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XCefBrowserBase(script::Registrar& r);
void Wrap_XCefBrowser2D(script::Registrar& r);
void Wrap_XCefBrowser(script::Registrar& r);

// XWxMini's material steps as the scripts call them, for its table: materials and renderers have
// no script class yet, so they arrive as engine objects and go to the form their class takes; nil
// does nothing, any other object is an error.
void WxMini_SwitchWebPlatformAnimBoneLowShader(engine::Object* material);
void WxMini_UpdateWebPlatformMatKeyword(engine::Object* target, int osId);
}  // namespace bindings
