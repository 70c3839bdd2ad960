#pragma once
// Class wrappers of the text classes (module Tovrin): the text renderer's asset loader and the
// sprite text with its alignment.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XTextMesh(script::Registrar& r);
void Wrap_XSpriteText(script::Registrar& r);
void Wrap_XSceneText(script::Registrar& r);
void Wrap_XUIText(script::Registrar& r);
void Wrap_XUITextInput(script::Registrar& r);
void Wrap_XSpriteText_XSpriteTextAlign(script::Registrar& r);
}  // namespace bindings
