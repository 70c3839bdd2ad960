#pragma once
// Class wrappers of rendering and environment (module Tovrin and its PostExtra modules): the
// shadow light, the tone-mapping lookup, the shared materials, and the tone-mapping effect with
// its lookup-table settings.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XShadowLight(script::Registrar& r);
void Wrap_XPostExtraUtility(script::Registrar& r);
void Wrap_XMaterialUtility(script::Registrar& r);
void Wrap_TonemappingColorGrading(script::Registrar& r);
void Wrap_TonemappingColorGrading_LUTSettings(script::Registrar& r);
}  // namespace bindings
