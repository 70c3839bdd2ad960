#pragma once
// Class wrappers of the text classes (module Tovrin): the text renderer's asset loader.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XTextMesh(script::Registrar& r);
}  // namespace bindings
