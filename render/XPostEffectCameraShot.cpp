/*
 * Turns what a list of cameras renders, or an image handed in, into a saved PNG or a blurred
 * preview. Both entry points share their steps: BeginShow enables the effect and takes strong
 * references to settings, record and textures, the work texture is filled, and FinishShow delivers
 * the result. Rendering the cameras is followed by a wait for the end of the frame; a supplied
 * image is copied in at once. Renders and callbacks can destroy the chain, so it is looked up
 * again after them. Saved and shown pictures are cut by the same canvas-width and notch rules.
 */
#include "render/XPostEffectCameraShot.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Graphics.h"
#include "engine/Mathf.h"
#include "engine/Screen.h"
#include "engine/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "foundation/XEngineState.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "render/XPostCameraShotVar.h"
#include "render/XPostProcess.h"
#include "render/XPostRTPool.h"
#include "render/XPostUtility.h"

using engine::RenderTexture;

namespace {

constexpr const char* kWho = "XPostCameraShot";

// Lowers the capture flag when it leaves scope: the routine's frame may be destroyed while it
// waits (its chain destroyed during the captured frame), and the flag must not outlive it.
struct ShotFlag {
  ShotFlag() { XEngineState::IsPostCameraShotting = true; }
  ~ShotFlag() { XEngineState::IsPostCameraShotting = false; }
  ShotFlag(const ShotFlag&) = delete;
  ShotFlag& operator=(const ShotFlag&) = delete;
};

// The sub-path is joined to the document folder as text, so a ".." segment or a drive letter
// would take the file out of that folder.
bool StaysBelowFolder(std::string_view subPath) {
  if (subPath.size() >= 2 && subPath[1] == ':' &&
      ((subPath[0] >= 'A' && subPath[0] <= 'Z') || (subPath[0] >= 'a' && subPath[0] <= 'z')))
    return false;
  size_t start = 0;
  while (start <= subPath.size()) {
    size_t end = subPath.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = subPath.size();
    // Only a whole segment equal to ".." counts: "a/../b" is refused, "a/..b" passes. An empty
    // path passes too.
    if (subPath.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// The cut of a capture: width x height, centred across, starting `bottom` rows up. Empty when it
// holds no pixel or reaches past the capture (the notch heights come from scripts).
struct Cut {
  int x = 0, y = 0, w = 0, h = 0;
  bool Fits(const RenderTexture& rt) const {
    // A negative bottom notch height reaches this test as a negative y and is refused.
    return w >= 1 && h >= 1 && x >= 0 && y >= 0 && x + w <= rt.width() && y + h <= rt.height();
  }
};

std::shared_ptr<RenderTexture> NewShotRT(const char* name, int w, int h) {
  return XPostRTPool::NewTempRT(name, w, h, 24, engine::RenderTextureFormat::ARGB32,
                                engine::FilterMode::Bilinear, engine::TextureWrapMode::Clamp);
}

// Takes shared ownership of an object known only by raw pointer, so that it outlives calls which
// might drop it; null, or an object that no shared pointer owns, gives null.
template <class T>
std::shared_ptr<T> Keep(T* object) {
  return object ? std::static_pointer_cast<T>(object->weak_from_this().lock()) : nullptr;
}

}  // namespace

// ---- Size rules

bool XPostEffectCameraShot::GetScreenSizeWithCanvasWidth(int& width, int&, float downRadio,
                                                         float widthRadio) {
  // A canvas width of 1280 at rates 0.5 and 1 gives 640: a width of 960 becomes 640, while 640 or
  // less stays and the answer is false.
  const int a =
      engine::Mathf::RoundToInt(static_cast<float>(ZelmoraLauncher::canvasWidth) * downRadio * widthRadio);
  if (a >= width) return false;
  width = a;
  return true;
}

bool XPostEffectCameraShot::GetScreenSizeWithNotchTopHeight(int&, int& height, int& topCanvasHeight,
                                                            int& bottomCanvasHeight, float downRadio,
                                                            float heigthRadio) {
  // Both outputs are set even when nothing is cut, since callers use bottom as the start row.
  // Heights of 60 and 40 at rates 0.5 and 1 give 30 and 20, so 540 rows become 490.
  topCanvasHeight = engine::Mathf::RoundToInt(static_cast<float>(ZelmoraLauncher::notchTopHeight) *
                                              downRadio * heigthRadio);
  bottomCanvasHeight = engine::Mathf::RoundToInt(static_cast<float>(ZelmoraLauncher::notchBottomHeight) *
                                                 downRadio * heigthRadio);
  if (topCanvasHeight > 0) height -= topCanvasHeight;
  if (bottomCanvasHeight > 0) height -= bottomCanvasHeight;
  return topCanvasHeight > 0 || bottomCanvasHeight > 0;
}

bool XPostEffectCameraShot::SetCanvasRenderCamera(engine::Camera*& oldCam, engine::Camera* toCam,
                                                  engine::Canvas* canvas) {
  oldCam = nullptr;
  if (!engine::IsAlive(canvas) || !canvas->isRootCanvas() || !canvas->worldCamera()) return false;
  oldCam = canvas->worldCamera();
  canvas->set_worldCamera(toCam);
  return true;
}

// ---- Life cycle

void XPostEffectCameraShot::OnPostEffectDestroy() {
  if (XPostProcess* post = xPostProcess(); post && post->cameraShotVar) post->cameraShotVar->Clear(true);
}

void XPostEffectCameraShot::OnPostEffectDisable(bool) {
  XPostProcess* post = xPostProcess();
  if (post && post->cameraShotVar)
    if (engine::RawImage* image = post->cameraShotVar->shotImage.Get()) image->set_enabled(false);
  effectEnable = false;
}

bool XPostEffectCameraShot::OnPostEffectEnable(bool isOnValidate) {
  if (!isOnValidate) effectEnable = true;
  XPostProcess* post = xPostProcess();
  if (!post || !post->cameraShotVar) return true;
  XPostCameraShotVar& var = *post->cameraShotVar;
  if (!var.shotImage) {
    if (engine::GameObject* parent = var.shotImageParent.Get()) {
      engine::RawImage* image = parent->GetComponent<engine::RawImage>();
      if (!image) {
        image = parent->AddComponent<engine::RawImage>();
        image->set_enabled(false);
        image->set_raycastTarget(true);
      }
      var.shotImage = engine::Ref<engine::RawImage>(image);
    }
  }
  CreateCameraShotRT();
  return true;
}

void XPostEffectCameraShot::CreateCameraShotRT() {
  XPostProcess* post = xPostProcess();
  if (!post || !post->cameraShotVar || !post->cameraShotParam) return;
  XPostCameraShotVar& var = *post->cameraShotVar;
  const XPostCameraShotParam& p = *post->cameraShotParam;
  const int sw = engine::Screen::width(), sh = engine::Screen::height();
  if (var.IsSaveShot()) {
    // A save works on one texture of the full screen size, made afresh, and leaves the preview
    // pair alone.
    var.ClearSaveShotRT();
    var.saveshotRT = NewShotRT("XPostSaveShotRT", sw, sh);
    return;
  }
  int w = engine::Mathf::RoundToInt(p.blurDownRate * static_cast<float>(sw) * p.widthScaleRate);
  const int h = engine::Mathf::RoundToInt(p.blurDownRate * static_cast<float>(sh) * p.heightScaleRate);
  for (auto [slot, name] : {std::pair{&var.camerashotRT1, "XPostCameraShotRT1"},
                            std::pair{&var.camerashotRT2, "XPostCameraShotRT2"}}) {
    std::shared_ptr<RenderTexture>& rt = *slot;
    // The preview pair is reused while its size fits the screen and the rates; a kept texture
    // still holds the last shot and is cleared.
    if (!rt || rt->width() != w || rt->height() != h) {
      XPostRTPool::FreeTempRT(rt.get());
      rt = NewShotRT(name, w, h);
    } else {
      engine::Graphics::Blit(nullptr, rt.get(), XPostUtility::ClearMat().get(), 0);
    }
  }
  // The textures keep the full width while the pool is prepared for the narrowed one, which is the
  // width FinishShow cuts out.
  int unused = h;
  GetScreenSizeWithCanvasWidth(w, unused, p.blurDownRate, p.widthScaleRate);
  if (var.camerashotTexPool) var.camerashotTexPool->PrepareTex(w, h);
}

// ---- The show routine

std::optional<XPostEffectCameraShot::Targets> XPostEffectCameraShot::BeginShow() {
  XPostProcess* post = xPostProcess();
  if (!post) return std::nullopt;
  // Enabling may replace the textures, so it has to run before they are copied into t.
  OnPostEffectEnable(false);
  if (!post->cameraShotVar || !post->cameraShotParam) return std::nullopt;
  // The shared pointers keep record and textures alive through a wait or a script call, even if
  // the chain drops them.
  Targets t{post->cameraShotParam, post->cameraShotVar, post->cameraShotVar->camerashotRT1,
            post->cameraShotVar->camerashotRT2};
  if (t.var->IsSaveShot()) t.work = t.var->saveshotRT;
  return t;
}

void XPostEffectCameraShot::CaptureCameras(const Targets& t) {
  // Copies: a render calls out, and whatever it calls may clear the record.
  const auto records = t.var->shotCamList;
  for (const auto& record : records) {
    if (!xPostProcess()) return;  // the chain went during a render
    if (!record) continue;
    auto cam = Keep(record->shotCamera.Get());
    if (!cam || !cam->isActiveAndEnabled()) continue;
    std::shared_ptr<engine::Camera> rendering = cam;
    // With a copy camera the shot camera is only read, so its own target stays untouched.
    if (auto copy = Keep(t.var->shotCopyCamera.Get())) {
      copy->CopyFrom(*cam);
      rendering = copy;
    }
    const auto canvases = record->camCanvasList;
    std::vector<engine::Ref<engine::Camera>> previous(canvases.size());
    for (size_t i = 0; i < canvases.size(); ++i) {
      engine::Camera* old = nullptr;
      SetCanvasRenderCamera(old, rendering.get(), canvases[i].Get());
      previous[i] = engine::Ref<engine::Camera>(old);
    }
    rendering->set_targetTexture(t.work);
    rendering->Render();
    rendering->set_targetTexture(nullptr);
    // Canvases get their cameras back right after their own render, so the next record starts with
    // them restored.
    for (size_t i = 0; i < canvases.size(); ++i) {
      engine::Camera* ignored = nullptr;
      SetCanvasRenderCamera(ignored, previous[i].Get(), canvases[i].Get());
    }
  }
}

void XPostEffectCameraShot::FinishShow(Targets& t) {
  XPostCameraShotVar& var = *t.var;
  const XPostCameraShotParam& p = *t.param;
  if (var.IsSaveShot()) {
    const std::optional<std::string> path = SaveScreenShotFile(t.work.get(), var.shotFilePath);
    var.ClearSaveShotRT();
    var.shotFilePath.clear();
    // The script is called on failure as well, with an empty path. It may destroy the chain, so
    // the chain is asked for again after it.
    XLuaCallUtil::CallFunction(false, var.shotDoneFunc, path);
    if (XPostProcess* post = xPostProcess()) post->set_cameraShot(false);
    return;
  }
  if (!t.work || !t.cache) return;
  if (const float o = p.blurOffset; o != 0) {
    const std::array<engine::Vector2, 4> taps = {engine::Vector2(-o, -o), engine::Vector2(-o, o),
                                                 engine::Vector2(o, o), engine::Vector2(o, -o)};
    engine::Graphics::BlitMultiTap(t.work.get(), t.cache.get(), XPostUtility::MultiTapMat().get(), taps);
    // The latest picture has to be in work for the steps below; only this call's pointers are
    // swapped, not the record's.
    std::swap(t.work, t.cache);
  }
  // Each round goes to cache and back, so work holds the result without a swap; a count of 0 skips
  // the blur.
  for (int i = 0; i < p.blurSamples; ++i) {
    engine::Graphics::Blit(t.work.get(), t.cache.get(), XPostUtility::BlurGaussianMat().get(), 1);
    engine::Graphics::Blit(t.cache.get(), t.work.get(), XPostUtility::BlurGaussianMat().get(), 0);
  }
  auto image = Keep(var.shotImage.Get());
  if (!image) return;
  // ReadPixels reads from the active texture, so work is made active and the earlier one is put
  // back on both ways out.
  RenderTexture* previous = RenderTexture::active();
  RenderTexture::set_active(t.work.get());
  Cut cut{0, 0, t.work->width(), t.work->height()};
  int top = 0, bottom = 0;
  GetScreenSizeWithCanvasWidth(cut.w, cut.h, p.blurDownRate, p.widthScaleRate);
  const bool notch =
      GetScreenSizeWithNotchTopHeight(cut.w, cut.h, top, bottom, p.blurDownRate, p.heightScaleRate);
  // A capture 960 wide cut to 640 starts at column 160, which drops equal parts left and right.
  cut.x = (t.work->width() - cut.w) / 2;
  cut.y = notch ? bottom : 0;
  if (!cut.Fits(*t.work) || !var.camerashotTexPool) {
    RenderTexture::set_active(previous);
    image->set_enabled(false);
    return;
  }
  auto tex = var.camerashotTexPool->TakeWorkingTex(cut.w, cut.h);
  tex->ReadPixels(engine::Rect(static_cast<float>(cut.x), static_cast<float>(cut.y),
                               static_cast<float>(cut.w), static_cast<float>(cut.h)),
                  0, 0);
  tex->Apply();
  RenderTexture::set_active(previous);
  image->set_texture(tex);
  image->set_enabled(true);
}

// Static with parameters by value, because the frame can outlive its caller: the effect is held
// weakly until the routine starts and strongly from then on.
engine::Task XPostEffectCameraShot::ShowRoutine(std::weak_ptr<XPostEffectCameraShot> weakSelf,
                                                std::shared_ptr<RenderTexture> rendered) {
  auto self = weakSelf.lock();
  if (!self) co_return;
  std::optional<Targets> t = self->BeginShow();
  if (!t) co_return;
  if (rendered) {
    engine::Graphics::Blit(rendered.get(), t->work.get());
  } else {
    ShotFlag flag;
    self->CaptureCameras(*t);
    // Waiting inside this block keeps the flag raised to the end of the frame.
    co_await engine::EndOfFrame{};
  }
  if (!self->xPostProcess()) co_return;
  self->FinishShow(*t);
}

engine::Task XPostEffectCameraShot::ShowCameraShot(RenderTexture* rtRender) {
  auto self = std::static_pointer_cast<XPostEffectCameraShot>(weak_from_this().lock());
  return ShowRoutine(self, Keep(rtRender));
}

void XPostEffectCameraShot::OnPostRendered(RenderTexture* rt) {
  // The picture already exists here, so no camera is rendered, nothing waits and the capture flag
  // stays as it is.
  std::optional<Targets> t = BeginShow();
  if (!t) return;
  engine::Graphics::Blit(rt, t->work.get());
  FinishShow(*t);
}

// ---- Saving

std::optional<std::string> XPostEffectCameraShot::SaveScreenShotFile(RenderTexture* rt,
                                                                     const std::string& subPath) {
  if (!StaysBelowFolder(subPath)) {
    XLog::LogError(kWho, " | path leaves the document folder | ", subPath);
    return std::nullopt;
  }
  const XPathText folder = XEngineVarient::AppDocumentPath();
  if (!folder || !engine::IsAlive(rt)) return std::nullopt;
  const std::string path = *folder + subPath;
  Cut cut{0, 0, rt->width(), rt->height()};
  int top = 0, bottom = 0;
  // The saved file is full size, so both rates are 1 and only the canvas width and the notches
  // shrink it.
  GetScreenSizeWithCanvasWidth(cut.w, cut.h, 1, 1);
  GetScreenSizeWithNotchTopHeight(cut.w, cut.h, top, bottom, 1, 1);
  cut.x = (rt->width() - cut.w) / 2;
  cut.y = bottom;
  if (!cut.Fits(*rt)) {
    XLog::LogError(kWho, " | nothing left to save after the notches | ", path);
    return std::nullopt;
  }
  const std::optional<std::string> checked = XPathGuard::Check(kWho, path);
  if (!checked) return std::nullopt;
  if (!XFileUtil::SaveRenderTextureToPNG(rt, *checked, engine::TextureFormat::RGB24, cut.w, cut.h, top,
                                         bottom))
    return std::nullopt;
  return path;
}
