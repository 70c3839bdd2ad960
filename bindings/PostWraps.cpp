#include "bindings/PostWraps.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/script/ScriptClass.h"
#include "engine/GameObject.h"
#include "render/XDepthTexture.h"
#include "render/XPostProcess.h"

using script::Ctor;

namespace bindings {
namespace {

using P = XPostProcess;

XPostProcess* Get1(engine::GameObject* go) { return P::Get(go); }
XPostProcess* Get2(engine::GameObject* go, bool bAutoCreate) { return P::Get(go, bAutoCreate); }
bool Enable0(P* p) { return p->DoPostProcessEnable(); }
bool Enable1(P* p, bool isOnValidate) { return p->DoPostProcessEnable(isOnValidate); }

// A record field: never nil, so the effects always find their settings.
template <class R, std::shared_ptr<R> P::*M>
std::shared_ptr<R> GetRec(P* p) {
  return p->*M;
}
template <class R, std::shared_ptr<R> P::*M>
void SetRec(P* p, std::shared_ptr<R> v) {
  if (!v) throw std::runtime_error("XPostProcess: a parameter or variable record cannot be nil");
  p->*M = std::move(v);
}
// A record whose class has no wrapper of its own reaches scripts as its base; only a record
// of the field's class can be written back.
template <class B, class R, std::shared_ptr<R> P::*M>
std::shared_ptr<B> GetAsBase(P* p) {
  return p->*M;
}
template <class B, class R, std::shared_ptr<R> P::*M>
void SetAsBase(P* p, std::shared_ptr<B> v) {
  auto record = std::dynamic_pointer_cast<R>(v);
  if (!record) throw std::runtime_error("XPostProcess: the record is not of the field's class");
  p->*M = std::move(record);
}

std::vector<XPostType> GetOrders(P* p) { return p->postRenderOrders; }
void SetOrders(P* p, std::vector<XPostType> v) { p->postRenderOrders = std::move(v); }
engine::Camera* GetCamera(P* p) { return p->postCamera(); }
void SetCamera(P* p, engine::Camera* c) { p->set_postCamera(c); }

P::TextureList GetNoise() { return P::FilmGrainNoiseTexures ? *P::FilmGrainNoiseTexures : P::TextureList{}; }
void SetNoise(P::TextureList list) {
  P::FilmGrainNoiseTexures = std::make_shared<P::TextureList>(std::move(list));
}
std::string GetTextureDir() { return P::postTextureDir; }

void Disable0(XPostEffectBase* e) { e->OnPostEffectDisable(); }
void Disable1(XPostEffectBase* e, bool isClearRes) { e->OnPostEffectDisable(isClearRes); }
bool EffectEnable0(XPostEffectBase* e) { return e->OnPostEffectEnable(); }
bool EffectEnable1(XPostEffectBase* e, bool isOnValidate) { return e->OnPostEffectEnable(isOnValidate); }
void SetEnable1(XPostEffectBase* e, bool b) { e->SetPostEffectEnable(b); }
void SetEnable2(XPostEffectBase* e, bool b, bool isOnValidate) { e->SetPostEffectEnable(b, isOnValidate); }

}  // namespace

void Wrap_XPostProcess(script::Registrar& r) {
  r.BeginClass<P, engine::MonoBehaviour>("XPostProcess")
      .Func<&P::DoPostProcessClearResources>("DoPostProcessClearResources")
      .Func<&P::DoPostProcessDisable>("DoPostProcessDisable")
      .Func<&Enable0, &Enable1>("DoPostProcessEnable")
      .Func<&P::DoPostProcessAwake>("DoPostProcessAwake")
      .Func<&P::DoPostProcessStart>("DoPostProcessStart")
      .Func<&P::CheckSupported>("CheckSupported")
      .Func<&P::ResetPostOrders>("ResetPostOrders")
      .Func<&P::PostDepthRebuild>("PostDepthRebuild")
      .Func<&Get1, &Get2>("Get")
      .Func<&P::DestroyXPostProcess>("DestroyXPostProcess")
      .Func<&P::InitXPostProcess>("InitXPostProcess")
      .Var<&P::postQuality>("postQuality")
      .Var<&GetOrders, &SetOrders>("postRenderOrders")
      .Var<&GetRec<XPostRadialDarkParam, &P::radialDarkParam>,
           &SetRec<XPostRadialDarkParam, &P::radialDarkParam>>("radialDarkParam")
      .Var<&GetRec<XPostFilmGrainParam, &P::filmGrainParam>,
           &SetRec<XPostFilmGrainParam, &P::filmGrainParam>>("filmGrainParam")
      .Var<&GetAsBase<XPostParamBase, XPostColorGradingParam, &P::colorGradingParam>,
           &SetAsBase<XPostParamBase, XPostColorGradingParam, &P::colorGradingParam>>("colorGradingParam")
      .Var<&GetRec<XPostDarkParam, &P::darkParam>, &SetRec<XPostDarkParam, &P::darkParam>>("darkParam")
      .Var<&GetRec<XPostBloomParam, &P::bloomParam>, &SetRec<XPostBloomParam, &P::bloomParam>>("bloomParam")
      .Var<&GetAsBase<XPostVarBase, XPostBloomVar, &P::bloomVar>,
           &SetAsBase<XPostVarBase, XPostBloomVar, &P::bloomVar>>("bloomVar")
      .Var<&GetRec<XPostGrayParam, &P::grayParam>, &SetRec<XPostGrayParam, &P::grayParam>>("grayParam")
      .Var<&GetRec<XPostSaturationParam, &P::saturationParam>,
           &SetRec<XPostSaturationParam, &P::saturationParam>>("saturationParam")
      .Var<&GetRec<XPostRadialBlurParam, &P::radialBlurParam>,
           &SetRec<XPostRadialBlurParam, &P::radialBlurParam>>("radialBlurParam")
      .Var<&GetRec<XPostChromaticDispersionParam, &P::chromaticDispersionParam>,
           &SetRec<XPostChromaticDispersionParam, &P::chromaticDispersionParam>>("chromaticDispersionParam")
      .Var<&GetRec<XPostFogParam, &P::fogParam>, &SetRec<XPostFogParam, &P::fogParam>>("fogParam")
      .Var<&GetAsBase<XPostParamBase, XPostFogOfWarParam, &P::fogOfWarParam>,
           &SetAsBase<XPostParamBase, XPostFogOfWarParam, &P::fogOfWarParam>>("fogOfWarParam")
      .Var<&GetAsBase<XPostVarBase, XPostFogOfWarVar, &P::fogOfWarVar>,
           &SetAsBase<XPostVarBase, XPostFogOfWarVar, &P::fogOfWarVar>>("fogOfWarVar")
      .Var<&GetRec<XPostFXAAParam, &P::fxaaParam>, &SetRec<XPostFXAAParam, &P::fxaaParam>>("fxaaParam")
      .Var<&GetAsBase<XPostParamBase, XPostCameraShotParam, &P::cameraShotParam>,
           &SetAsBase<XPostParamBase, XPostCameraShotParam, &P::cameraShotParam>>("cameraShotParam")
      .Var<&GetAsBase<XPostVarBase, XPostCameraShotVar, &P::cameraShotVar>,
           &SetAsBase<XPostVarBase, XPostCameraShotVar, &P::cameraShotVar>>("cameraShotVar")
      .Var<&GetAsBase<XPostParamBase, XPostDepthOfFieldParam, &P::dofParam>,
           &SetAsBase<XPostParamBase, XPostDepthOfFieldParam, &P::dofParam>>("dofParam")
      .Var<&P::postProcessMat>("postProcessMat")
      .Var<&GetCamera, &SetCamera>("postCamera")
      .Var<&P::postUseXDepth, &P::set_postUseXDepth>("postUseXDepth")
      .Var<&P::radialDark, &P::set_radialDark>("radialDark")
      .Var<&P::filmGrain, &P::set_filmGrain>("filmGrain")
      .Var<&P::colorGrading, &P::set_colorGrading>("colorGrading")
      .Var<&P::dark, &P::set_dark>("dark")
      .Var<&P::bloom, &P::set_bloom>("bloom")
      .Var<&P::gray, &P::set_gray>("gray")
      .Var<&P::saturation, &P::set_saturation>("saturation")
      .Var<&P::radialBlur, &P::set_radialBlur>("radialBlur")
      .Var<&P::chromaticDispersion, &P::set_chromaticDispersion>("chromaticDispersion")
      .Var<&P::fog, &P::set_fog>("fog")
      .Var<&P::fogOfWar, &P::set_fogOfWar>("fogOfWar")
      .Var<&P::FXAA, &P::set_FXAA>("FXAA")
      .Var<&P::cameraShot, &P::set_cameraShot>("cameraShot")
      .Var<&P::depthOfField, &P::set_depthOfField>("depthOfField")
      .Var<&P::StaticResInited>("StaticResInited")
      .Var<&GetNoise, &SetNoise>("FilmGrainNoiseTexures")
      .ReadOnly<&GetTextureDir>("postTextureDir")
      .End();
}

void Wrap_XPostQuality(script::Registrar& r) {
  using E = XPostQuality;
  r.BeginEnum<E>("XPostQuality").Value("Low", E::Low).Value("Normal", E::Normal).Value("High", E::High).End();
}

void Wrap_XPostType(script::Registrar& r) {
  using E = XPostType;
  r.BeginEnum<E>("XPostType")
      .Value("None", E::None)
      .Value("RadialDark", E::RadialDark)
      .Value("Dark", E::Dark)
      .Value("Bloom", E::Bloom)
      .Value("DepthOfField", E::DepthOfField)
      .Value("CameraShot", E::CameraShot)
      .Value("Gray", E::Gray)
      .Value("Saturation", E::Saturation)
      .Value("ChromaticDispersion", E::ChromaticDispersion)
      .Value("RadialBlur", E::RadialBlur)
      .Value("ColorGrading", E::ColorGrading)
      .Value("FilmGrain", E::FilmGrain)
      .Value("Fog", E::Fog)
      .Value("FogOfWar", E::FogOfWar)
      .Value("FXAA", E::FXAA)
      .Value("EnumCount", E::EnumCount)
      .End();
}

void Wrap_XPostFXAAParam(script::Registrar& r) {
  using R = XPostFXAAParam;
  r.BeginClass<R, XPostParamBase>("XPostFXAAParam")
      .New<Ctor<>>()
      .Var<&R::fxaaLuminanceMode>("fxaaLuminanceMode")
      .Var<&R::contrastThreshold>("contrastThreshold")
      .Var<&R::relativeThreshold>("relativeThreshold")
      .Var<&R::subpixelBlending>("subpixelBlending")
      .Var<&R::fxaaLvHigh>("fxaaLvHigh")
      .Var<&R::fxaaGammaBlend>("fxaaGammaBlend")
      .Var<&R::fxaaKeepAlpha>("fxaaKeepAlpha")
      .End();
}

void Wrap_XPostFXAA_LuminanceMode(script::Registrar& r) {
  using E = XPostFXAA_LuminanceMode;
  r.BeginEnum<E>("XPostFXAA_LuminanceMode")
      .Value("InAlpha", E::InAlpha)
      .Value("InGreen", E::InGreen)
      .Value("Calculate", E::Calculate)
      .End();
}

void Wrap_XPostBloomParam(script::Registrar& r) {
  using R = XPostBloomParam;
  r.BeginClass<R, XPostParamBase>("XPostBloomParam")
      .New<Ctor<>>()
      .Var<&R::bloomTint>("bloomTint")
      .Var<&R::bloomThreshold>("bloomThreshold")
      .Var<&R::bloomIntensity>("bloomIntensity")
      .Var<&R::bloomSoftness>("bloomSoftness")
      .Var<&R::bloomSamples>("bloomSamples")
      .Var<&R::bloomBlurRadius>("bloomBlurRadius")
      .End();
}

template <class R>
void WrapFade(script::Registrar& r, const char* name) {
  r.BeginClass<R, XPostParamBase>(name)
      .template New<Ctor<>>()
      .template Var<&R::targetVal>("targetVal")
      .template Var<&R::duration>("duration")
      .template Var<&R::curVal>("curVal")
      .End();
}

void Wrap_XPostGrayParam(script::Registrar& r) { WrapFade<XPostGrayParam>(r, "XPostGrayParam"); }
void Wrap_XPostSaturationParam(script::Registrar& r) {
  WrapFade<XPostSaturationParam>(r, "XPostSaturationParam");
}
void Wrap_XPostDarkParam(script::Registrar& r) { WrapFade<XPostDarkParam>(r, "XPostDarkParam"); }

void Wrap_XPostRadialDarkParam(script::Registrar& r) {
  using R = XPostRadialDarkParam;
  r.BeginClass<R, XPostParamBase>("XPostRadialDarkParam")
      .New<Ctor<>>()
      .Var<&R::duration>("duration")
      .Var<&R::targetVal>("targetVal")
      .Var<&R::vignetteColor>("vignetteColor")
      .Var<&R::vignetteCenter>("vignetteCenter")
      .Var<&R::vignetteIntensity>("vignetteIntensity")
      .Var<&R::vignetteSmoothness>("vignetteSmoothness")
      .Var<&R::vignetteRoundness>("vignetteRoundness")
      .End();
}

void Wrap_XPostFilmGrainParam(script::Registrar& r) {
  using R = XPostFilmGrainParam;
  r.BeginClass<R, XPostParamBase>("XPostFilmGrainParam")
      .New<Ctor<>>()
      .Var<&R::duration>("duration")
      .Var<&R::targetVal>("targetVal")
      .Var<&R::filmGrainIntensity>("filmGrainIntensity")
      .Var<&R::filmGrainTiling>("filmGrainTiling")
      .End();
}

void Wrap_XPostFogParam(script::Registrar& r) {
  using R = XPostFogParam;
  r.BeginClass<R, XPostParamBase>("XPostFogParam")
      .New<Ctor<>>()
      .Var<&R::distanceFog>("distanceFog")
      .Var<&R::fogMode>("fogMode")
      .Var<&R::fogColor>("fogColor")
      .Var<&R::fogStartDistance>("fogStartDistance")
      .Var<&R::fogEndDistance>("fogEndDistance")
      .Var<&R::fogDensity>("fogDensity")
      .Var<&R::fogUseClipSpace>("fogUseClipSpace")
      .Var<&R::heightFog>("heightFog")
      .Var<&R::heightFogY>("heightFogY")
      .Var<&R::heightFogDensity>("heightFogDensity")
      .Var<&R::fogWithSkybox>("fogWithSkybox")
      .Var<&R::paramChanged>("paramChanged")
      .Var<&R::targetVal>("targetVal")
      .Var<&R::duration>("duration")
      .Var<&R::curVal>("curVal")
      .End();
}

void Wrap_XPostRadialBlurParam(script::Registrar& r) {
  using R = XPostRadialBlurParam;
  r.BeginClass<R, XPostParamBase>("XPostRadialBlurParam")
      .New<Ctor<>>()
      .Var<&R::targetVal>("targetVal")
      .Var<&R::duration>("duration")
      .Var<&R::blur>("blur")
      .Var<&R::blurCtX>("blurCtX")
      .Var<&R::blurCtY>("blurCtY")
      .Var<&R::blurCount>("blurCount")
      .End();
}

void Wrap_XPostChromaticDispersionParam(script::Registrar& r) {
  using R = XPostChromaticDispersionParam;
  r.BeginClass<R, XPostParamBase>("XPostChromaticDispersionParam")
      .New<Ctor<>>()
      .Var<&R::targetVal>("targetVal")
      .Var<&R::duration>("duration")
      .Var<&R::blur>("blur")
      .Var<&R::blurX>("blurX")
      .Var<&R::blurY>("blurY")
      .End();
}

void Wrap_XDepthTexture(script::Registrar& r) {
  using D = XDepthTexture;
  r.BeginClass<D, engine::MonoBehaviour>("XDepthTexture")
      .Func<&D::Rebuild>("Rebuild")
      .Var<&D::depthQuality>("depthQuality")
      .End();
}

void Wrap_XPostParamBase(script::Registrar& r) {
  r.BeginClass<XPostParamBase>("XPostParamBase").New<Ctor<>>().End();
}

void Wrap_XPostVarBase(script::Registrar& r) {
  r.BeginClass<XPostVarBase>("XPostVarBase").New<Ctor<>>().End();
}

void Wrap_XPostEffectBase(script::Registrar& r) {
  using E = XPostEffectBase;
  r.BeginClass<E>("XPostEffectBase")
      .New<Ctor<>>()
      .Func<&E::SetXPostProcess>("SetXPostProcess")
      .Func<&E::OnPostEffectDestroy>("OnPostEffectDestroy")
      .Func<&E::OnDrawGizmosSelected>("OnDrawGizmosSelected")
      .Func<&Disable0, &Disable1>("OnPostEffectDisable")
      .Func<&EffectEnable0, &EffectEnable1>("OnPostEffectEnable")
      .Func<&E::InitPostEffect>("InitPostEffect")
      .Func<&E::IsEffectReady>("IsEffectReady")
      .Func<&SetEnable1, &SetEnable2>("SetPostEffectEnable")
      .Var<&E::effectType>("effectType")
      .Var<&E::effectTitle>("effectTitle")
      .Var<&E::effectEnable>("effectEnable")
      .End();
}

}  // namespace bindings
