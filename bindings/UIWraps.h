#pragma once
// Class wrappers of the UI framework (module Tovrin and its XUI module): the UI manager, the UI
// root's material table and the game's own UI extensions.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XUIManager(script::Registrar& r);
void Wrap_XUIMeta(script::Registrar& r);
void Wrap_XUIHpFillExt(script::Registrar& r);
void Wrap_XUICardXChapterGroundExt(script::Registrar& r);
}  // namespace bindings
