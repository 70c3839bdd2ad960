/*
 * Registers the rendering layer's components and its data asset under the type names that
 * serialized data uses, then its shader, kernels and environment types. Most readers pass a
 * member's current value into the conversion as the default, so the initializers in the class
 * headers double as the defaults for absent fields.
 */
#include "render/XRenderTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/DataAsset.h"
#include "engine/SerializedFields.h"
#include "render/TonemappingColorGrading.h"
#include "render/XDeviceGpuInstancing.h"
#include "render/XEffectMeta.h"
#include "render/XEnvironTypes.h"
#include "render/XEnvironManager.h"
#include "render/XMeshViewer.h"
#include "render/XPostFogOfWarAgent.h"
#include "render/XPostKernels.h"
#include "render/XQualitySettings.h"
#include "render/XShadowLight.h"
#include "render/XSkinnedCombine.h"
#include "render/XSliceMesh.h"

namespace {

// A list of links to components of the template; none stays none.
template <class T>
std::optional<std::vector<engine::Ref<T>>> LinksOf(const engine::SerializedValue& v) {
  // Null and an empty array stay distinct: null gives no list at all, an empty array gives a list
  // with no entries.
  if (v.IsNull()) return std::nullopt;
  std::vector<engine::Ref<T>> out;
  // Each item adds one entry without filtering, so positions in the result match those in the
  // serialized array.
  for (const auto& item : v.AsArray()) out.emplace_back(item.AsObject<T>());
  return out;
}

// def is a copy, so the caller's setting changes only when it assigns the result. A null record
// returns def as it came in, which for an untouched tier means a shaderMaximumLOD of 300.
XQualityInfo QualityOf(const engine::SerializedValue& v, XQualityInfo def) {
  if (v.IsNull()) return def;
  def.shaderMaximumLOD = v.AsRecord()["shaderMaximumLOD"].AsInt(def.shaderMaximumLOD);
  return def;
}

}  // namespace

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
  // No field reader is given here, so this registration copies no serialized fields into the
  // component.
  ComponentTypes::Register<XEnvironManager>("XEnvironManager", {});
  // The registered name writes the C++ namespace with a dot. It is a lookup key, so renaming the
  // class must not change this string while data still refers to it.
  ComponentTypes::Register<XEffect::XEffectMeta>("XEffect.XEffectMeta", [](XEffect::XEffectMeta& m, const SerializedFields& f) {
    const int q = f["effectQuality"].AsInt(static_cast<int>(m.effectQuality));
    // The number is checked before the cast so that the enum never receives a value outside 0 to
    // 2: 2 is cast as it is, while 3 or -1 becomes Default.
    m.effectQuality = q >= 0 && q <= 2 ? static_cast<XEffect::XEffectQuality>(q) : XEffect::XEffectQuality::Default;
    m.effectParticles = LinksOf<engine::ParticleSystem>(f["effectParticles"]);
    m.effectAnimatorList = LinksOf<engine::Animator>(f["effectAnimatorList"]);
    m.effectAnimationList = LinksOf<engine::Animation>(f["effectAnimationList"]);
  });
  ComponentTypes::Register<XSkinnedCombine>("XSkinnedCombine", [](XSkinnedCombine& c, const SerializedFields& f) {
    // Items that yield no object are dropped here, unlike in LinksOf, and the rest are appended as
    // raw pointers that do not keep the objects alive.
    for (const auto& item : f["listGos"].AsArray())
      if (auto go = item.AsObject<engine::GameObject>()) c.listGos.push_back(go.get());
  });
  ComponentTypes::Register<XMeshViewer>("XMeshViewer", [](XMeshViewer& v, const SerializedFields& f) {
    v.offset = f["offset"].AsFloat(v.offset);
    v.scale = f["scale"].AsFloat(v.scale);
  });
  ComponentTypes::Register<XSliceMesh>("XSliceMesh", [](XSliceMesh& s, const SerializedFields& f) {
    s.cross = f["cross"].AsAsset<engine::Material>();
  });
  // The settings go to the data asset registry, not the component one, because XQualitySettings
  // derives from DataAsset.
  engine::DataAssetTypes::Register<XQualitySettings>("XQualitySettings", [](XQualitySettings& q, const SerializedFields& f) {
    // Each tier falls back separately, so data with just a high record leaves medium and low at
    // their own values.
    q.highSetting = QualityOf(f["highSetting"], q.highSetting);
    q.mediumSetting = QualityOf(f["mediumSetting"], q.mediumSetting);
    q.lowSetting = QualityOf(f["lowSetting"], q.lowSetting);
  });
  ComponentTypes::Register<XPostFogOfWarAgent>("XPostFogOfWarAgent", [](XPostFogOfWarAgent& a, const SerializedFields& f) {
    a.viewRadius = f["viewRadius"].AsFloat(a.viewRadius);
  });
  ComponentTypes::Register<XPostFogOfWarMap>("XPostFogOfWarMap", {});
  ComponentTypes::Register<PostExtra::TonemappingColorGrading>("PostExtra.TonemappingColorGrading", {});
  PostExtra::TonemappingColorGrading::RegisterShader();
  XPostKernels::Register();
  XDeviceGpuInstancing::RegisterKernel();
  XEnvironTypes::Register();
}
