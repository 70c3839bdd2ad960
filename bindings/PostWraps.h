#pragma once
// Class wrappers of the post-processing chain (module Tovrin): the chain component, its
// enumerations, the effect records that scripts fill in, the record and effect bases, and the
// standalone own depth buffer.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XPostProcess(script::Registrar& r);
void Wrap_XPostQuality(script::Registrar& r);
void Wrap_XPostType(script::Registrar& r);
void Wrap_XPostFXAAParam(script::Registrar& r);
void Wrap_XPostFXAA_LuminanceMode(script::Registrar& r);
void Wrap_XPostBloomParam(script::Registrar& r);
void Wrap_XPostGrayParam(script::Registrar& r);
void Wrap_XPostSaturationParam(script::Registrar& r);
void Wrap_XPostDarkParam(script::Registrar& r);
void Wrap_XPostRadialDarkParam(script::Registrar& r);
void Wrap_XPostFilmGrainParam(script::Registrar& r);
void Wrap_XPostFogParam(script::Registrar& r);
void Wrap_XPostRadialBlurParam(script::Registrar& r);
void Wrap_XPostChromaticDispersionParam(script::Registrar& r);
void Wrap_XPostFogOfWarParam(script::Registrar& r);
void Wrap_XPostFogOfWarVar(script::Registrar& r);
void Wrap_XPostCameraShotParam(script::Registrar& r);
void Wrap_XPostCameraShotVar(script::Registrar& r);
void Wrap_XPostCameraShotVar_cam(script::Registrar& r);
void Wrap_XPostEffectCameraShot(script::Registrar& r);
void Wrap_XDepthTexture(script::Registrar& r);
void Wrap_XPostParamBase(script::Registrar& r);
void Wrap_XPostVarBase(script::Registrar& r);
void Wrap_XPostEffectBase(script::Registrar& r);
}  // namespace bindings
