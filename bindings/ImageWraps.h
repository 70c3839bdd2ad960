#pragma once
// Class wrappers of the image components (module Tovrin): pictures that do not come from atlases,
// the area mask and the radial chart.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XUIImage(script::Registrar& r);
void Wrap_XUIImgFromAssets(script::Registrar& r);
void Wrap_XUIImgCropping(script::Registrar& r);
void Wrap_XUIAreaMask(script::Registrar& r);
void Wrap_XUIDraw2D(script::Registrar& r);
}  // namespace bindings
