#pragma once
// XPostEffectCameraShot (type 5): captures what the shot cameras see, with the listed canvases
// redirected into the capture, then either saves the picture as a PNG file below the document
// folder and tells the scripts its path, or blurs it into a downscaled preview lent from the
// record's pool and shown by a raw image. The chain starts the show routine at the end of the
// frame after the arming; the routine raises XEngineState::IsPostCameraShotting for the
// captured frame and clears it however it ends. It takes no part in the image processing.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "render/XPostEffectBase.h"

class XPostCameraShotParam;
class XPostCameraShotVar;

class XPostEffectCameraShot : public XPostEffectBase {
 public:
  XPostEffectCameraShot() : XPostEffectBase(XPostType::CameraShot, "XPostCameraShot") {}

  void OnPostEffectDestroy() override;
  void OnPostEffectDisable(bool isClearRes = false) override;
  // Always true: finds or adds the preview's raw image and prepares the capture targets.
  bool OnPostEffectEnable(bool isOnValidate = false) override;

  // The show routine, for the caller to start on a component. With rtRender none it captures
  // the shot cameras itself and completes at the end of the next frame; with an image it
  // never waits.
  engine::Task ShowCameraShot(engine::RenderTexture* rtRender);
  // Runs the show steps at once with rt as the rendered image.
  void OnPostRendered(engine::RenderTexture* rt);

  // Narrows width to round(canvasWidth x downRadio x widthRadio) when that is smaller.
  static bool GetScreenSizeWithCanvasWidth(int& width, int& height, float downRadio = 1,
                                           float widthRadio = 1);
  // Takes the scaled notch heights off height; true when either is above 0.
  static bool GetScreenSizeWithNotchTopHeight(int& width, int& height, int& topCanvasHeight,
                                              int& bottomCanvasHeight, float downRadio = 1,
                                              float heigthRadio = 1);
  // A root canvas with a camera gets toCam (oldCam: the one it had); false for any other.
  static bool SetCanvasRenderCamera(engine::Camera*& oldCam, engine::Camera* toCam, engine::Canvas* canvas);
  // The document folder joined with subPath, when the PNG of rt's centred cut was written.
  std::optional<std::string> SaveScreenShotFile(engine::RenderTexture* rt, const std::string& subPath);

 private:
  struct Targets {
    std::shared_ptr<XPostCameraShotParam> param;
    std::shared_ptr<XPostCameraShotVar> var;
    std::shared_ptr<engine::RenderTexture> work, cache;
  };
  static engine::Task ShowRoutine(std::weak_ptr<XPostEffectCameraShot> weakSelf,
                                  std::shared_ptr<engine::RenderTexture> rendered);
  void CreateCameraShotRT();
  // Steps before the capture: none without an owning chain.
  std::optional<Targets> BeginShow();
  // Renders the shot cameras into the work target (the flag is raised by the caller).
  void CaptureCameras(const Targets& t);
  // Saves, or blurs and shows the preview.
  void FinishShow(Targets& t);
};
