/*
 * Runs a camera's picture through a chain of switchable effects, handing it back and forth between
 * two textures. Enabling makes one effect object per type, hooks the camera, builds the material
 * and copies the flags into the effects; the image handler then runs the chain. In the chain, the
 * order list says when a type is drawn and its flag says whether, so a type needs both. Disabling
 * unhooks the camera and clears the shared texture pool but keeps the effect objects for the next
 * enable. The film-grain textures are static and are loaded and dropped separately from any one
 * component.
 */
#include "render/XPostProcess.h"

#include "engine/Graphics.h"
#include "engine/Shader.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "render/XPostEffectBloom.h"
#include "render/XPostEffectCameraShot.h"
#include "render/XPostEffectColor.h"
#include "render/XPostEffectFXAA.h"
#include "render/XPostEffectFog.h"
#include "render/XPostEffectFogOfWar.h"
#include "render/XPostProcessLayer.h"
#include "render/XPostRTPool.h"
#include "render/XPostUtility.h"
#include "render/XShaderUtility.h"
#include "res/XResourceInterface.h"
#include "res/XResourceTag.h"

using engine::RenderTexture;

// Turns true only when all four film-grain textures of one round have arrived. Until then another
// InitXPostProcess starts over with a new list and a new round.
bool XPostProcess::StaticResInited = false;
std::shared_ptr<XPostProcess::TextureList> XPostProcess::FilmGrainNoiseTexures;

namespace {

// Each InitXPostProcess starts a round; a load answering for an older round, or after
// DestroyXPostProcess, adds nothing.
uint64_t gFilmGrainRound = 0;
constexpr int kFilmGrainCount = 4;

// Copied into a component whose own order list is empty. The camera shot is absent because it is
// not a chain step: it starts after the final blit.
constexpr XPostType kDefaultOrder[] = {
    XPostType::ColorGrading,
    XPostType::DepthOfField,
    XPostType::Bloom,
    XPostType::Dark,
    XPostType::ChromaticDispersion,
    XPostType::RadialBlur,
    XPostType::Fog,
    XPostType::FogOfWar,
    XPostType::RadialDark,
    XPostType::Saturation,
    XPostType::Gray,
    XPostType::FilmGrain,
    XPostType::FXAA,
};

// The flags that make the chain take a work texture (the camera shot's does not).
constexpr XPostType kWorkFlags[] = {
    XPostType::Fog,        XPostType::FogOfWar,   XPostType::Dark,
    XPostType::RadialDark, XPostType::FilmGrain,  XPostType::ColorGrading,
    XPostType::Bloom,      XPostType::RadialBlur, XPostType::ChromaticDispersion,
    XPostType::Gray,       XPostType::Saturation, XPostType::DepthOfField,
    XPostType::FXAA,
};

int32_t gBloomTexId = -1;

}  // namespace

XPostProcess::XPostProcess() = default;
XPostProcess::~XPostProcess() = default;

XPostProcess* XPostProcess::Get(engine::GameObject* go, bool bAutoCreate) {
  if (!engine::IsAlive(go)) return nullptr;
  if (auto* p = go->GetComponent<XPostProcess>()) return p;
  return bAutoCreate ? go->AddComponent<XPostProcess>() : nullptr;
}

// ---- Shared film-grain textures

void XPostProcess::InitXPostProcess() {
  if (StaticResInited) return;
  FilmGrainNoiseTexures = std::make_shared<TextureList>();
  const uint64_t round = ++gFilmGrainRound;
  // Counts the loads of this round only. The callbacks share it, so it outlives this call. A
  // failed load never raises it, so with three of four textures loaded the list holds three and
  // StaticResInited stays false.
  auto successes = std::make_shared<int>(0);
  for (int i = 0; i < kFilmGrainCount; ++i) {
    const std::string asset = "filmgrain_" + std::to_string(i) + ".png";
    const std::string path = std::string(postTextureDir) + asset;
    XResourceInterface::FindTextureAsync(
        XUtility::FormatBundleNameByPath(path, true), path, asset, nullptr, nullptr,
        XResourceTag::RESOURCE_TAG_GAME, 0,
        XResourceLoader::ResLoaderCallback::Native(
            [round, successes](int32_t ret, std::string name, std::shared_ptr<engine::Object> obj) {
              auto tex = std::dynamic_pointer_cast<engine::Texture>(obj);
              if (!tex) {
                XLog::LogError("res load failed | ", name, " | ret_", ret);
                return;
              }
              if (round != gFilmGrainRound || !FilmGrainNoiseTexures ||
                  FilmGrainNoiseTexures->size() >= kFilmGrainCount)
                return;
              FilmGrainNoiseTexures->push_back(std::move(tex));
              if (++*successes == kFilmGrainCount) StaticResInited = true;
            }));
  }
}

void XPostProcess::DestroyXPostProcess() {
  XPostUtility::ClearPostMaterials();
  if (FilmGrainNoiseTexures) FilmGrainNoiseTexures->clear();
  FilmGrainNoiseTexures.reset();
  StaticResInited = false;
  ++gFilmGrainRound;
}

// ---- Flags and the editor's fold list

bool* XPostProcess::FlagSlot(XPostType type) {
  // Value 0 and values from EnumCount up have no slot. Callers get null for them and skip the
  // flag, so an odd type cannot write outside the array.
  const int i = static_cast<int>(type);
  return i > 0 && i < static_cast<int>(XPostType::EnumCount) ? &mFlags[static_cast<size_t>(i)] : nullptr;
}

bool XPostProcess::GetFlag(XPostType type) const {
  const int i = static_cast<int>(type);
  return i > 0 && i < static_cast<int>(XPostType::EnumCount) && mFlags[static_cast<size_t>(i)];
}

void XPostProcess::SetFlag(XPostType type, bool on) {
  bool* slot = FlagSlot(type);
  if (!slot) return;
  *slot = on;
  // The flag is stored even when the effect does not exist yet; DoPostProcessEnable later copies
  // it into the effect, so flags may be set before the component wakes.
  if (auto effect = FindPostEffect<XPostEffectBase>(type)) effect->SetPostEffectEnable(on, false);
}

void XPostProcess::set_cameraShot(bool b) {
  SetFlag(XPostType::CameraShot, b);
  // Arms the shot again. OnRenderImage takes one shot per arming, so a caller that wants another
  // must set the flag again, even if it is already on.
  mCameraShoted = false;
}

bool XPostProcess::postGetFoldout(XPostType postType) const {
  const int i = static_cast<int>(postType);
  return i >= 0 && static_cast<size_t>(i) < postFoldout.size() && postFoldout[static_cast<size_t>(i)];
}

void XPostProcess::postSetFoldout(XPostType postType, bool b) {
  if (postFoldout.size() < kFoldoutCount) postFoldout.resize(kFoldoutCount, false);
  const int i = static_cast<int>(postType);
  if (i >= 0 && static_cast<size_t>(i) < postFoldout.size()) postFoldout[static_cast<size_t>(i)] = b;
}

// ---- Camera

engine::Camera* XPostProcess::postCamera() {
  if (!mPostCamera) mPostCamera = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
  return mPostCamera.Get();
}

void XPostProcess::Hook(bool on) {
  using Handler = engine::Callback<void(engine::Camera*, RenderTexture*, RenderTexture*)>;
  using PreHandler = engine::Callback<void(engine::Camera*)>;
  // Unhooks from the camera that was actually hooked, which is remembered apart from the cached
  // one. This runs for on as well, so hooking twice does not leave the handlers attached twice.
  // The member keys identify the handlers, as the lambdas themselves cannot be compared.
  if (engine::Camera* cam = mHooked.Get()) {
    cam->onRenderImage().Remove(engine::CallbackKey::Member(this, &XPostProcess::OnRenderImage));
    cam->onPreRender().Remove(engine::CallbackKey::Member(this, &XPostProcess::OnPreRenderCamera));
  }
  mHooked.Reset();
  if (!on) return;
  engine::Camera* cam = postCamera();
  if (!cam) return;
  mHooked = engine::Ref<engine::Camera>(cam);
  cam->onPreRender() += PreHandler(engine::CallbackKey::Member(this, &XPostProcess::OnPreRenderCamera),
                                   [this](engine::Camera*) { OnPreRenderCamera(); });
  cam->onRenderImage() +=
      Handler(engine::CallbackKey::Member(this, &XPostProcess::OnRenderImage),
              [this](engine::Camera*, RenderTexture* s, RenderTexture* d) { OnRenderImage(s, d); });
}

// ---- Life cycle

void XPostProcess::Awake() { DoPostProcessAwake(); }

void XPostProcess::OnEnable() {
  // Does nothing right after Awake. After a disable, which clears awakeInited, it runs again and
  // finds the effects already in the list, so they keep their state.
  DoPostProcessAwake();
  Hook(true);
  DoPostProcessEnable(false);
}

void XPostProcess::Update() {
  // Set again each frame because the global is shared by all shaders and other code may replace
  // it.
  if (mPostUseXDepth) engine::Shader::SetGlobalTexture("_CameraDepthTexture", postDepthTexture);
}

void XPostProcess::OnDisable() {
  awakeInited = false;
  DoPostProcessDisable();
  Hook(false);
}

void XPostProcess::OnDestroy() {
  for (auto& [type, effect] : postEffectDict) effect->OnPostEffectDestroy();
  postEffectDict.clear();
  PostDepthDestroy();
}

// Returns the effect already listed under this type, or makes one, ties it to this component and
// lists it. If the listed effect is of another class than T, the cast gives null and nothing is
// added.
template <class T>
std::shared_ptr<T> XPostProcess::AddPostEffect(XPostType postType) {
  for (const auto& [type, effect] : postEffectDict)
    if (type == postType) return std::dynamic_pointer_cast<T>(effect);
  auto effect = std::make_shared<T>();
  effect->SetXPostProcess(this);
  postEffectDict.emplace_back(postType, effect);
  return effect;
}

void XPostProcess::DoPostProcessAwake() {
  if (awakeInited) return;
  awakeInited = true;
  // Filled only when empty, so an order set earlier or copied by Clone survives.
  if (postRenderOrders.empty()) ResetPostOrders();
  bloomEffect = AddPostEffect<XPostEffectBloom>(XPostType::Bloom);
  dofEffect = AddPostEffect<XPostEffectDepthOfField>(XPostType::DepthOfField);
  grayEffect = AddPostEffect<XPostEffectGray>(XPostType::Gray);
  saturationEffect = AddPostEffect<XPostEffectSaturation>(XPostType::Saturation);
  darkEffect = AddPostEffect<XPostEffectDark>(XPostType::Dark);
  radialDarkEffect = AddPostEffect<XPostEffectRadialDark>(XPostType::RadialDark);
  radialBlurEffect = AddPostEffect<XPostEffectRadialBlur>(XPostType::RadialBlur);
  chromaticDispersionEffect = AddPostEffect<XPostEffectChromaticDispersion>(XPostType::ChromaticDispersion);
  cameraShotEffect = AddPostEffect<XPostEffectCameraShot>(XPostType::CameraShot);
  colorGradingEffect = AddPostEffect<XPostEffectColorGrading>(XPostType::ColorGrading);
  filmGrainEffect = AddPostEffect<XPostEffectFilmGrain>(XPostType::FilmGrain);
  fogEffect = AddPostEffect<XPostEffectFog>(XPostType::Fog);
  fogOfWarEffect = AddPostEffect<XPostEffectFogOfWar>(XPostType::FogOfWar);
  fxaaEffect = AddPostEffect<XPostEffectFXAA>(XPostType::FXAA);
}

void XPostProcess::ResetPostOrders() {
  postRenderOrders.assign(std::begin(kDefaultOrder), std::end(kDefaultOrder));
}

bool XPostProcess::CheckSupported() {
  return XPostUtility::CheckSupported("XPostProcess", depthOfField(), false);
}

bool XPostProcess::DoPostProcessEnable(bool isOnValidate) {
  if (postEffectDict.empty()) return false;
  // Cleared before the search so that a layer which has gone or changed its type is not kept. When
  // several layers below this object have the same type, the last one found wins.
  if (darkEffect) darkEffect->effectLayer.Reset();
  if (bloomEffect) bloomEffect->effectLayer.Reset();
  if (engine::GameObject* go = gameObject()) {
    for (XPostProcessLayer* layer : go->GetComponentsInChildren<XPostProcessLayer>(false)) {
      if (layer->effectType == XPostType::Dark && darkEffect)
        darkEffect->effectLayer = engine::Ref<XPostProcessLayer>(layer);
      if (layer->effectType == XPostType::Bloom && bloomEffect)
        bloomEffect->effectLayer = engine::Ref<XPostProcessLayer>(layer);
    }
  }
  // The old material is destroyed before the pointer is overwritten, since enabling can happen
  // many times and each pass makes a new one.
  if (postProcessMat) XShaderUtility::DestroyMaterial(postProcessMat.get());
  postProcessMat = XShaderUtility::CreateMaterial(std::string("QV/PostProcess"));
  if (!postProcessMat) {
    set_enabled(false);
    XLog::LogError("wrong material | XPostProcess");
    return false;
  }
  if (!CheckSupported()) {
    set_enabled(false);
    return false;
  }
  PostDepthRebuild();
  for (auto& [type, effect] : postEffectDict) {
    // The component's flag overrides whatever the effect held, and must be copied before the test
    // below chooses between enable and disable.
    if (bool* flag = FlagSlot(type)) effect->effectEnable = *flag;
    if (effect->effectEnable)
      effect->OnPostEffectEnable(isOnValidate);
    else
      effect->OnPostEffectDisable(false);
  }
  return true;
}

void XPostProcess::DoPostProcessDisable() {
  for (auto& [type, effect] : postEffectDict) effect->OnPostEffectDisable(false);
  if (postProcessMat) XShaderUtility::DestroyMaterial(postProcessMat.get());
  postProcessMat.reset();
  XPostRTPool::Instance().Clear();
}

// Goes further than DoPostProcessDisable: it also turns the flags off, so a later enable leaves
// these effects off until they are set again, and it passes true to each effect's disable.
void XPostProcess::DoPostProcessClearResources() {
  for (auto& [type, effect] : postEffectDict) {
    if (bool* flag = FlagSlot(type)) *flag = false;
    effect->OnPostEffectDisable(true);
  }
  if (postProcessMat) XShaderUtility::DestroyMaterial(postProcessMat.get());
  postProcessMat.reset();
  XPostRTPool::Instance().Clear();
}

std::shared_ptr<RenderTexture> XPostProcess::GetWorkRTByQuality(RenderTexture* source) {
  // A quality other than Low and Normal gives the full factor of 1.
  const float factor = postQuality == XPostQuality::Low      ? 0.5f
                       : postQuality == XPostQuality::Normal ? 0.7f
                                                             : 1.0f;
  return XPostRTPool::Instance().TakeDownSampleRT(source, factor);
}

// ---- The render path

void XPostProcess::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  RenderTexture* image = mPostUseXDepth ? postDepthColorRT.get() : source;
  if (!engine::IsAlive(image)) return;
  image->set_filterMode(engine::FilterMode::Bilinear);
  RenderTexture* src = image;
  XPostRTPool& pool = XPostRTPool::Instance();
  bool any = false;
  // The second texture is taken only when a chain effect is on; otherwise the picture goes to the
  // destination with a single blit.
  for (XPostType t : kWorkFlags) any = any || GetFlag(t);
  if (any) {
    RenderTexture* work = pool.TakeRT(postRTName_worker, src).get();
    // By index: a step may not change the list, but nothing here relies on that.
    for (size_t i = 0; i < postRenderOrders.size(); ++i) {
      // With Gray and FXAA on, Gray draws from src into work and the two swap, so FXAA reads the
      // grey picture and draws over the old one. A type listed twice is drawn twice.
      const XPostType type = postRenderOrders[i];
      if (type != XPostType::CameraShot && GetFlag(type)) RunStep(type, src, work);
    }
  }
  // Comes after the loop, when src names the latest picture, and before the pool is cleared,
  // because src may by now be the pool's work texture.
  engine::Graphics::Blit(src, destination);
  if (cameraShot() && !mCameraShoted) {
    // Set before the coroutine starts, so the next rendered image does not start a second shot
    // while this one is waiting.
    mCameraShoted = true;
    StartCoroutine(CameraShotAtEndOfFrame());
  }
  pool.Clear();
}

// Both pointers are references, so a swap here changes the caller's roles too. The rule after each
// step is that src holds the latest picture and work may be overwritten.
void XPostProcess::RunStep(XPostType type, RenderTexture*& src, RenderTexture*& work) {
  auto swap = [&] { std::swap(src, work); };
  // A missing layer, or one that answers false, leaves src as it was.
  auto layerStep = [&](const engine::Ref<XPostProcessLayer>& layer) {
    if (XPostProcessLayer* l = layer.Get(); l && l->RenderEffectLayerRT(src, work)) swap();
  };
  switch (type) {
    // These swap whatever they answer: a step that cannot draw copies the image instead.
    case XPostType::RadialDark:
      if (radialDarkEffect) {
        radialDarkEffect->OnRenderPostEffect(src, work);
        swap();
      }
      break;
    case XPostType::Gray:
      if (grayEffect) {
        grayEffect->OnRenderPostEffect(src, work);
        swap();
      }
      break;
    case XPostType::Saturation:
      if (saturationEffect) {
        saturationEffect->OnRenderPostEffect(src, work);
        swap();
      }
      break;
    case XPostType::RadialBlur:
      if (radialBlurEffect) {
        radialBlurEffect->OnRenderPostEffect(src, work);
        swap();
      }
      break;
    case XPostType::FogOfWar:
      if (fogOfWarEffect) {
        fogOfWarEffect->OnRenderPostEffect(src, work);
        swap();
      }
      break;
    case XPostType::DepthOfField:
      // From here on a step swaps only when it answers true. On false src stays the current
      // picture, and whatever is in work is ignored by the next step.
      if (dofEffect && dofEffect->OnRenderPostEffect(src, work)) swap();
      break;
    case XPostType::ChromaticDispersion:
      if (chromaticDispersionEffect && chromaticDispersionEffect->OnRenderPostEffect(src, work)) swap();
      break;
    case XPostType::ColorGrading:
      if (colorGradingEffect && colorGradingEffect->OnRenderPostEffect(src, work)) swap();
      break;
    case XPostType::FilmGrain:
      if (filmGrainEffect && filmGrainEffect->OnRenderPostEffect(src, work)) swap();
      break;
    case XPostType::Fog:
      if (fogEffect && fogEffect->OnRenderPostEffect(src, work)) swap();
      break;
    case XPostType::FXAA:
      if (fxaaEffect && fxaaEffect->OnRenderPostEffect(src, work)) swap();
      break;
    case XPostType::Dark:
      if (!darkEffect) break;
      // The layer goes first, so the effect below works on a picture that already contains the
      // layer's result.
      layerStep(darkEffect->effectLayer);
      if (darkEffect->OnRenderPostEffect(src, work)) swap();
      break;
    // Up to four swaps: the layer's and the effect's depend on their answers, the last two always
    // happen. If both draw, the picture ends in the texture it started in; if only one does, three
    // swaps leave it in the other.
    case XPostType::Bloom: {
      if (!bloomEffect) break;
      layerStep(bloomEffect->effectLayer);
      if (bloomEffect->OnRenderPostEffect(src, work)) swap();
      engine::Material* main = postProcessMat.get();
      if (main) {
        // The material takes a shared pointer while the chain passes raw ones, so ownership is
        // looked up from the texture itself. The result is null if no shared pointer owns it.
        auto shared = std::static_pointer_cast<engine::Texture>(src->weak_from_this().lock());
        main->SetTexture(XPostEffectBase::PropId(gBloomTexId, "_BloomTex"), shared);
      }
      engine::Graphics::Blit(src, work, main, 0);
      swap();
      engine::Graphics::Blit(src, work, XPostUtility::BlitAlphaMat().get());
      swap();
      break;
    }
    default:
      break;
  }
}

engine::Task XPostProcess::CameraShotAtEndOfFrame() {
  // The effect is tested after the wait, not before it, because the component can change between
  // the render and the end of the frame.
  co_await engine::EndOfFrame{};
  if (!cameraShotEffect) co_return;
  // The named local keeps the inner task alive for as long as this coroutine waits on it.
  engine::Task show = cameraShotEffect->ShowCameraShot(nullptr);
  co_await show;
}

// Copies settings only. Effects, material and camera hook belong to one component, and the copy
// builds its own when it wakes and is enabled. The flags are copied straight into the array, as
// the copy has no effects to notify yet.
std::shared_ptr<engine::Component> XPostProcess::Clone() const {
  auto c = std::make_shared<XPostProcess>();
  c->postQuality = postQuality;
  c->postRenderOrders = postRenderOrders;
  c->postFoldout = postFoldout;
  c->mFlags = mFlags;
  c->mPostUseXDepth = mPostUseXDepth;
  c->set_enabled(enabled());
  return c;
}
