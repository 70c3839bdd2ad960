/*
 * Registers the post-processing component, its effects, their setting records and their enums with
 * the script layer, so that scripts can read, change and drive them by name. Each Wrap function
 * opens one class or enum on the registrar, chains its members and closes the chain with End.
 * Small forwarding functions at the top stand in where a native member cannot be bound directly,
 * mainly where a call may leave out trailing arguments or a value needs checking or converting.
 * Scripts get the component through Get, then reach its records as shared pointers, so a field
 * changed on a record is changed on the one the component holds.
 */
#include "bindings/PostWraps.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/script/ScriptClass.h"
#include "engine/GameObject.h"
#include "render/XDepthTexture.h"
#include "render/XPostEffectCameraShot.h"
#include "render/XPostProcess.h"

using script::Ctor;

namespace bindings {
namespace {

using P = XPostProcess;

// A function pointer carries no default arguments, so each argument count that scripts may use
// needs a function of its own. The digit in these names is the number of script arguments, not
// counting the object: Get2 takes go and bAutoCreate, Enable0 takes nothing beyond the component.
// The shorter form leaves the missing value to the native declaration instead of repeating it
// here, where the two could drift apart.
XPostProcess* Get1(engine::GameObject* go) { return P::Get(go); }
XPostProcess* Get2(engine::GameObject* go, bool bAutoCreate) { return P::Get(go, bAutoCreate); }
bool Enable0(P* p) { return p->DoPostProcessEnable(); }
bool Enable1(P* p, bool isOnValidate) { return p->DoPostProcessEnable(isOnValidate); }

// A record field: never nil, so the effects always find their settings.
template <class R, std::shared_ptr<R> P::*M>
std::shared_ptr<R> GetRec(P* p) {
  // Returns a second owner of the same record, not a copy of its contents. A script that keeps the
  // result still holds the old record after another one has been assigned to the field.
  return p->*M;
}
// The write half of GetRec, which keeps the field from becoming null through a script. M is a
// template argument, so each field gets its own plain function whose address can be passed to Var.
template <class R, std::shared_ptr<R> P::*M>
void SetRec(P* p, std::shared_ptr<R> v) {
  // The check comes before the assignment, so a rejected nil leaves the previous record in place.
  if (!v) throw std::runtime_error("XPostProcess: a parameter or variable record cannot be nil");
  p->*M = std::move(v);
}
// A record whose class has no wrapper of its own reaches scripts as its base; only a record
// of the field's class can be written back.
template <class B, class R, std::shared_ptr<R> P::*M>
std::shared_ptr<B> GetAsBase(P* p) {
  // The conversion to the base pointer keeps the object itself, so its real class survives the
  // trip through the script and SetAsBase can recover it.
  return p->*M;
}
// Accepts a base pointer and finds out at run time whether it really holds an R. Reading bloomVar
// and writing the same value back works; a plain XPostVarBase created by a script is refused,
// since it is not an XPostBloomVar.
template <class B, class R, std::shared_ptr<R> P::*M>
void SetAsBase(P* p, std::shared_ptr<B> v) {
  // The cast needs a polymorphic B. It yields null both for a null v and for an object of another
  // class, so the single test below covers the two cases, and both report the same message.
  auto record = std::dynamic_pointer_cast<R>(v);
  if (!record) throw std::runtime_error("XPostProcess: the record is not of the field's class");
  // Reached only with a record of class R, so native code that uses the field through its own type
  // stays valid.
  p->*M = std::move(record);
}

// Hands out a copy of the list. Adding to or reordering the returned vector does not alter the
// component; the whole list has to be assigned back through SetOrders.
std::vector<XPostType> GetOrders(P* p) { return p->postRenderOrders; }
// Replaces the list as given: duplicates, None and EnumCount are not filtered out here.
void SetOrders(P* p, std::vector<XPostType> v) { p->postRenderOrders = std::move(v); }
engine::Camera* GetCamera(P* p) { return p->postCamera(); }
// Unlike the record setters, this one makes no null check and passes the pointer on to
// set_postCamera as it is.
void SetCamera(P* p, engine::Camera* c) { p->set_postCamera(c); }

// The shared list may not exist yet, in which case scripts get an empty list rather than an error.
// They therefore cannot tell a missing list from an empty one.
P::TextureList GetNoise() { return P::FilmGrainNoiseTexures ? *P::FilmGrainNoiseTexures : P::TextureList{}; }
void SetNoise(P::TextureList list) {
  // Builds a new list instead of editing the current one, so native code that still holds the
  // earlier shared pointer keeps its old contents. Assigning an empty list leaves the pointer set,
  // not null.
  P::FilmGrainNoiseTexures = std::make_shared<P::TextureList>(std::move(list));
}
std::string GetTextureDir() { return P::postTextureDir; }

// The forms for the effect base class, numbered like Get1 and Get2. In SetEnable1 and SetEnable2
// the flag b is required and only isOnValidate may be left out.
void Disable0(XPostEffectBase* e) { e->OnPostEffectDisable(); }
void Disable1(XPostEffectBase* e, bool isClearRes) { e->OnPostEffectDisable(isClearRes); }
bool EffectEnable0(XPostEffectBase* e) { return e->OnPostEffectEnable(); }
bool EffectEnable1(XPostEffectBase* e, bool isOnValidate) { return e->OnPostEffectEnable(isOnValidate); }
void SetEnable1(XPostEffectBase* e, bool b) { e->SetPostEffectEnable(b); }
void SetEnable2(XPostEffectBase* e, bool b, bool isOnValidate) { e->SetPostEffectEnable(b, isOnValidate); }

using ShotVar = XPostCameraShotVar;
// Five forms for one to five arguments, because the camera may be followed by a mask and up to
// three canvases. Arguments are matched by position: a camera, a mask and two canvases make four,
// which is AddShotCam4. A canvas therefore cannot be given without a mask before it.
void AddShotCam1(ShotVar* v, engine::Camera* cam) { v->AddShotCam(cam); }
void AddShotCam2(ShotVar* v, engine::Camera* cam, int32_t mask) { v->AddShotCam(cam, mask); }
void AddShotCam3(ShotVar* v, engine::Camera* cam, int32_t mask, engine::Canvas* c1) { v->AddShotCam(cam, mask, c1); }
void AddShotCam4(ShotVar* v, engine::Camera* cam, int32_t mask, engine::Canvas* c1, engine::Canvas* c2) {
  v->AddShotCam(cam, mask, c1, c2);
}
void AddShotCam5(ShotVar* v, engine::Camera* cam, int32_t mask, engine::Canvas* c1, engine::Canvas* c2,
                 engine::Canvas* c3) {
  v->AddShotCam(cam, mask, c1, c2, c3);
}
// Without bDestroy the choice is left to the native Clear; scripts that depend on one behaviour
// should pass the flag.
void ShotClear0(ShotVar* v) { v->Clear(); }
void ShotClear1(ShotVar* v, bool bDestroy) { v->Clear(bDestroy); }
void FogClear0(XPostFogOfWarVar* v) { v->Clear(); }
void FogClear1(XPostFogOfWarVar* v, bool bDestroy) { v->Clear(bDestroy); }

using Shot = XPostEffectCameraShot;
// These repeat the base-class forwarders with a Shot pointer, so that member lookup starts in
// XPostEffectCameraShot and a declaration made there is found before the one in the base.
void ShotDisable0(Shot* e) { e->OnPostEffectDisable(); }
void ShotDisable1(Shot* e, bool isClearRes) { e->OnPostEffectDisable(isClearRes); }
bool ShotEnable0(Shot* e) { return e->OnPostEffectEnable(); }
bool ShotEnable1(Shot* e, bool isOnValidate) { return e->OnPostEffectEnable(isOnValidate); }
void ShotDestroy(Shot* e) { e->OnPostEffectDestroy(); }
// The routine as a task object, which the scripts start on a component of their choice.
engine::Task ShotShow0(Shot* e) { return e->ShowCameraShot(nullptr); }
// A null rt makes exactly the same call as ShotShow0.
engine::Task ShotShow1(Shot* e, engine::RenderTexture* rt) { return e->ShowCameraShot(rt); }

}  // namespace

// No constructor is registered, in contrast to the record classes. Records whose class is
// registered in its own right use GetRec and SetRec; colorGradingParam, bloomVar and dofParam go
// through the base-class pair, so scripts can carry those objects around but see only the base
// members. Effect switches such as bloom are bound to a getter and a setter, so assigning one runs
// native code. The accessors of FilmGrainNoiseTexures and postTextureDir take no object, which
// makes those two class-wide.
void Wrap_XPostProcess(script::Registrar& r) {
  // The quoted names are what scripts refer to, independent of the C++ identifiers. Renaming a
  // native member leaves scripts working as long as its string stays the same.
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
      .Var<&GetRec<XPostFogOfWarParam, &P::fogOfWarParam>,
           &SetRec<XPostFogOfWarParam, &P::fogOfWarParam>>("fogOfWarParam")
      .Var<&GetRec<XPostFogOfWarVar, &P::fogOfWarVar>, &SetRec<XPostFogOfWarVar, &P::fogOfWarVar>>("fogOfWarVar")
      .Var<&GetRec<XPostFXAAParam, &P::fxaaParam>, &SetRec<XPostFXAAParam, &P::fxaaParam>>("fxaaParam")
      .Var<&GetRec<XPostCameraShotParam, &P::cameraShotParam>,
           &SetRec<XPostCameraShotParam, &P::cameraShotParam>>("cameraShotParam")
      .Var<&GetRec<XPostCameraShotVar, &P::cameraShotVar>, &SetRec<XPostCameraShotVar, &P::cameraShotVar>>(
          "cameraShotVar")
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
  // The numbers come from the C++ enumerators, so reordering the enum needs no change here, while
  // a new enumerator stays unknown to scripts until a Value line is added.
  r.BeginEnum<E>("XPostQuality").Value("Low", E::Low).Value("Normal", E::Normal).Value("High", E::High).End();
}

void Wrap_XPostType(script::Registrar& r) {
  using E = XPostType;
  // None and EnumCount are registered beside the effects, so a script that walks through the names
  // has to skip them itself.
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
  // Naming XPostParamBase as the base ties the record to the type that the base-class accessors of
  // XPostProcess hand out.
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

// Shared registration for records that expose just targetVal, duration and curVal. R must have
// these three members and a default constructor, otherwise the instantiation does not compile. The
// script name is passed in because it cannot be derived from the type.
template <class R>
void WrapFade(script::Registrar& r, const char* name) {
  // The chained type depends on R, so the calls below need the word template; without it the
  // compiler would read the angle bracket as a less-than sign.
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
  // WrapFade does not fit here: this record binds targetVal and duration but no curVal, and adds
  // fields of its own.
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
  // The fields are bound without setters, so writing fogDensity, for instance, does not raise
  // paramChanged by itself. The flag is exposed as a separate field that a script can write.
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

void Wrap_XPostFogOfWarParam(script::Registrar& r) {
  using R = XPostFogOfWarParam;
  // As in the fog record, paramChanged is a field of its own and is not touched by a write to
  // another field here.
  r.BeginClass<R, XPostParamBase>("XPostFogOfWarParam")
      .New<Ctor<>>()
      .Var<&R::fogSizeX>("fogSizeX")
      .Var<&R::fogSizeZ>("fogSizeZ")
      .Var<&R::fogCenterPos>("fogCenterPos")
      .Var<&R::fogDataTexW>("fogDataTexW")
      .Var<&R::fogDataTexH>("fogDataTexH")
      .Var<&R::blurOffset>("blurOffset")
      .Var<&R::blurSamples>("blurSamples")
      .Var<&R::blurDownRate>("blurDownRate")
      .Var<&R::fogColor>("fogColor")
      .Var<&R::fogMini>("fogMini")
      .Var<&R::fogMiniTexSize>("fogMiniTexSize")
      .Var<&R::paramChanged>("paramChanged")
      .Var<&R::targetVal>("targetVal")
      .Var<&R::duration>("duration")
      .Var<&R::curVal>("curVal")
      .End();
}

void Wrap_XPostFogOfWarVar(script::Registrar& r) {
  using R = XPostFogOfWarVar;
  // This class has its own registration, so XPostProcess can expose fogOfWarVar with its full
  // type, and scripts can use the pool functions on the record they read from it.
  r.BeginClass<R, XPostVarBase>("XPostFogOfWarVar")
      .New<Ctor<>>()
      .Func<&R::ClearTexx2DPool>("ClearTexx2DPool")
      .Func<&FogClear0, &FogClear1>("Clear")
      .Func<&R::GetTexx2DPoolUsedCount>("GetTexx2DPoolUsedCount")
      .Func<&R::GetTexx2DPoolLastUsedTex>("GetTexx2DPoolLastUsedTex")
      .Func<&R::FreeTexx2DInPool>("FreeTexx2DInPool")
      .Func<&R::SetTexx2DInPoolVisible>("SetTexx2DInPoolVisible")
      .Var<&R::dataTex2D>("dataTex2D")
      .Var<&R::dataSrcRT>("dataSrcRT")
      .Var<&R::dataWorkRT>("dataWorkRT")
      .Var<&R::dataMiniRT>("dataMiniRT")
      .Var<&R::texx2DPool>("texx2DPool")
      .Var<&R::miniImgParent>("miniImgParent")
      .Var<&R::miniRawImg>("miniRawImg")
      .Var<&R::texxDoneFunc>("texxDoneFunc")
      .End();
}

void Wrap_XPostCameraShotParam(script::Registrar& r) {
  using R = XPostCameraShotParam;
  r.BeginClass<R, XPostParamBase>("XPostCameraShotParam")
      .New<Ctor<>>()
      .Var<&R::blurDownRate>("blurDownRate")
      .Var<&R::blurOffset>("blurOffset")
      .Var<&R::blurSamples>("blurSamples")
      .Var<&R::maxSize>("maxSize")
      .Var<&R::widthScaleRate>("widthScaleRate")
      .Var<&R::heightScaleRate>("heightScaleRate")
      .End();
}

void Wrap_XPostCameraShotVar(script::Registrar& r) {
  using R = XPostCameraShotVar;
  // The overloads of AddShotCam and Clear are each listed under one script name, so a form added
  // above must also be added to its list here. camMaskUndef is registered as a constant so that
  // scripts can use the name instead of copying its number.
  r.BeginClass<R, XPostVarBase>("XPostCameraShotVar")
      .New<Ctor<>>()
      .Func<&R::ClearShotCam>("ClearShotCam")
      .Func<&R::ClearShotTex2d>("ClearShotTex2d")
      .Func<&R::ClearSaveShotRT>("ClearSaveShotRT")
      .Func<&ShotClear0, &ShotClear1>("Clear")
      .Func<&R::IsSaveShot>("IsSaveShot")
      .Func<&AddShotCam1, &AddShotCam2, &AddShotCam3, &AddShotCam4, &AddShotCam5>("AddShotCam")
      .Func<&R::GetShotTexUsedCount>("GetShotTexUsedCount")
      .Func<&R::GetShotLastUsedTex>("GetShotLastUsedTex")
      .Func<&R::FreeShotUsedTex>("FreeShotUsedTex")
      .Func<&R::CameraShotTexture2DVisible>("CameraShotTexture2DVisible")
      .Var<&R::shotCamList>("shotCamList")
      .Var<&R::saveshotRT>("saveshotRT")
      .Var<&R::camerashotRT1>("camerashotRT1")
      .Var<&R::camerashotRT2>("camerashotRT2")
      .Var<&R::camerashotTexPool>("camerashotTexPool")
      .Var<&R::shotCopyObj>("shotCopyObj")
      .Var<&R::shotCopyCamera>("shotCopyCamera")
      .Var<&R::shotImageParent>("shotImageParent")
      .Var<&R::shotImage>("shotImage")
      .Var<&R::shotFilePath>("shotFilePath")
      .Var<&R::shotDoneFunc>("shotDoneFunc")
      .Const("camMaskUndef", R::camMaskUndef)
      .End();
}

void Wrap_XPostCameraShotVar_cam(script::Registrar& r) {
  using R = XPostCameraShotVar_cam;
  // Registered without a base class, unlike the parameter and variable records, so it has no tie
  // to XPostParamBase or XPostVarBase on the script side.
  r.BeginClass<R>("XPostCameraShotVar_cam")
      .New<Ctor<>>()
      .Var<&R::shotCamera>("shotCamera")
      .Var<&R::camMask>("camMask")
      .Var<&R::camCanvasList>("camCanvasList")
      .End();
}

void Wrap_XPostEffectCameraShot(script::Registrar& r) {
  // Only the members given here are bound for this class itself; others, such as SetXPostProcess
  // and InitPostEffect, are registered on XPostEffectBase, which is named as its base.
  r.BeginClass<Shot, XPostEffectBase>("XPostEffectCameraShot")
      .New<Ctor<>>()
      .Func<&ShotDestroy>("OnPostEffectDestroy")
      .Func<&ShotDisable0, &ShotDisable1>("OnPostEffectDisable")
      .Func<&ShotEnable0, &ShotEnable1>("OnPostEffectEnable")
      .Func<&Shot::OnPostRendered>("OnPostRendered")
      .Func<&ShotShow0, &ShotShow1>("ShowCameraShot")
      .End();
}

void Wrap_XDepthTexture(script::Registrar& r) {
  using D = XDepthTexture;
  // Like XPostProcess, this is a component and gets no script constructor.
  r.BeginClass<D, engine::MonoBehaviour>("XDepthTexture")
      .Func<&D::Rebuild>("Rebuild")
      .Var<&D::depthQuality>("depthQuality")
      .End();
}

void Wrap_XPostParamBase(script::Registrar& r) {
  // Gives colorGradingParam and dofParam a type that scripts know. An instance made with this
  // constructor cannot be assigned to either field, because SetAsBase requires the field's own
  // class.
  r.BeginClass<XPostParamBase>("XPostParamBase").New<Ctor<>>().End();
}

void Wrap_XPostVarBase(script::Registrar& r) {
  // Plays the same part for bloomVar.
  r.BeginClass<XPostVarBase>("XPostVarBase").New<Ctor<>>().End();
}

void Wrap_XPostEffectBase(script::Registrar& r) {
  using E = XPostEffectBase;
  // Members with a single call form are bound straight to the class, while those with an optional
  // argument go through the numbered forwarders. effectEnable is also bound directly, so writing
  // it does not run SetPostEffectEnable.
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
