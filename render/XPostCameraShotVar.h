#pragma once
// The camera shot's variable record: the cameras to capture (each with the canvases to redirect
// into the capture), the capture targets, the pool of preview textures, where the preview is
// shown, and the file path and callback of a save. The record owns its render textures, its
// pool and its script function. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/script/ScriptState.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "render/XPostTex2DPool.h"
#include "render/XPostTypes.h"

// One camera of a shot. camMask is kept for the scripts; the capture does not apply it.
class XPostCameraShotVar_cam {
 public:
  engine::Ref<engine::Camera> shotCamera;
  int32_t camMask = -11;
  std::vector<engine::Ref<engine::Canvas>> camCanvasList;
};

class XPostCameraShotVar : public XPostVarBase {
 public:
  static constexpr int32_t camMaskUndef = -11;

  XPostCameraShotVar();
  ~XPostCameraShotVar() override;

  // In capture order.
  std::vector<std::shared_ptr<XPostCameraShotVar_cam>> shotCamList;
  // The full-screen capture of a save; the preview's capture and its blur partner.
  std::shared_ptr<engine::RenderTexture> saveshotRT, camerashotRT1, camerashotRT2;
  // Preview textures (RGB, no mip chain), lent by tag.
  std::shared_ptr<XPostTex2DPool> camerashotTexPool;
  // Kept for the scripts; not read.
  engine::Ref<engine::GameObject> shotCopyObj;
  // When set, every shot camera renders through this one after its settings are copied in.
  engine::Ref<engine::Camera> shotCopyCamera;
  engine::Ref<engine::GameObject> shotImageParent;
  engine::Ref<engine::RawImage> shotImage;
  // Not empty: the shot is saved below the document folder instead of being previewed.
  std::string shotFilePath;
  // Called with the saved file's path (none when nothing was saved).
  script::LuaFunctionPtr shotDoneFunc;

  // Appends a camera with the mask and each canvas given, in argument order.
  void AddShotCam(engine::Camera* cam, int32_t camMask = camMaskUndef, engine::Canvas* canvas1 = nullptr,
                  engine::Canvas* canvas2 = nullptr, engine::Canvas* canvas3 = nullptr);
  void ClearShotCam() { shotCamList.clear(); }
  bool IsSaveShot() const { return !shotFilePath.empty(); }
  void ClearSaveShotRT();
  void ClearShotTex2d();
  // Forgets the preview's image and parent and the file path, releases the save target,
  // empties the camera list and the pool; bDestroy also releases the preview targets and lets
  // go of the callback.
  void Clear(bool bDestroy = true);

  int32_t GetShotTexUsedCount() const;
  std::shared_ptr<engine::Texture2D> GetShotLastUsedTex(const std::string& tag) const;
  void FreeShotUsedTex(const std::string& name);
  // b: the next preview is lent under `name`; otherwise the texture lent under `name` goes back
  // to the pool and the working tag is cleared.
  void CameraShotTexture2DVisible(bool b, const std::string& name);
};
