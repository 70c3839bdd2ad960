#include "render/XRenderTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "render/TonemappingColorGrading.h"
#include "render/XEnvironManager.h"
#include "render/XPostKernels.h"
#include "render/XShadowLight.h"

void XRenderTypes::Register() {
  using engine::ComponentTypes;
  using engine::SerializedFields;
  ComponentTypes::Register<XShadowLight>("XShadowLight", [](XShadowLight& l, const SerializedFields& f) {
    l.shadowColor = f["shadowColor"].AsColor(l.shadowColor);
    l.shadowLightDir = f["shadowLightDir"].AsVector4(l.shadowLightDir);
    l.shadowFadeOut = f["shadowFadeOut"].AsVector4(l.shadowFadeOut);
    l.shadowLenDelta = f["shadowLenDelta"].AsFloat(l.shadowLenDelta);
    l.shadowLenMax = f["shadowLenMax"].AsFloat(l.shadowLenMax);
  });
  ComponentTypes::Register<XEnvironManager>("XEnvironManager", {});
  ComponentTypes::Register<PostExtra::TonemappingColorGrading>("PostExtra.TonemappingColorGrading", {});
  PostExtra::TonemappingColorGrading::RegisterShader();
  XPostKernels::Register();
}
