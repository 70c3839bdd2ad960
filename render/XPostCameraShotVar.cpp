/*
 * Fills, reads and resets the record of a camera shot. AddShotCam collects the cameras, the
 * texture methods pass through to the preview pool, and Clear returns the record to its empty
 * state, in part between shots or in full.
 */
#include "render/XPostCameraShotVar.h"

#include "render/XPostRTPool.h"

namespace {

// The target goes back to XPostRTPool before the pointer is dropped; resetting first would leave
// nothing to hand back.
void FreeAndForget(std::shared_ptr<engine::RenderTexture>& rt) {
  XPostRTPool::FreeTempRT(rt.get());
  rt.reset();
}

}  // namespace

XPostCameraShotVar::XPostCameraShotVar()
    : camerashotTexPool(std::make_shared<XPostTex2DPool>(engine::TextureFormat::RGB24, false)) {
  Clear(true);
}

XPostCameraShotVar::~XPostCameraShotVar() = default;

void XPostCameraShotVar::AddShotCam(engine::Camera* cam, int32_t camMask, engine::Canvas* canvas1,
                                    engine::Canvas* canvas2, engine::Canvas* canvas3) {
  auto record = std::make_shared<XPostCameraShotVar_cam>();
  record->shotCamera = engine::Ref<engine::Camera>(cam);
  record->camMask = camMask;
  // Null canvases are skipped, so the list can be shorter than the arguments.
  for (engine::Canvas* c : {canvas1, canvas2, canvas3})
    if (c) record->camCanvasList.emplace_back(c);
  shotCamList.push_back(std::move(record));
}

void XPostCameraShotVar::ClearSaveShotRT() { FreeAndForget(saveshotRT); }

void XPostCameraShotVar::ClearShotTex2d() {
  // The pool is a public member that may be reset, so every method using it tests it first.
  if (camerashotTexPool) camerashotTexPool->Clear();
}

void XPostCameraShotVar::Clear(bool bDestroy) {
  shotImageParent.Reset();
  shotImage.Reset();
  shotFilePath.clear();
  FreeAndForget(saveshotRT);
  shotCamList.clear();
  ClearShotTex2d();
  // A partial clear stops here, keeping the preview targets and the callback for the next shot.
  if (!bDestroy) return;
  FreeAndForget(camerashotRT1);
  FreeAndForget(camerashotRT2);
  // The function is released explicitly before this record lets go of its pointer.
  if (shotDoneFunc) shotDoneFunc->Release();
  shotDoneFunc.reset();
}

int32_t XPostCameraShotVar::GetShotTexUsedCount() const {
  return camerashotTexPool ? camerashotTexPool->GetTexUsedCount() : 0;
}

std::shared_ptr<engine::Texture2D> XPostCameraShotVar::GetShotLastUsedTex(const std::string& tag) const {
  return camerashotTexPool ? camerashotTexPool->GetLastUsedTex(tag) : nullptr;
}

void XPostCameraShotVar::FreeShotUsedTex(const std::string& name) {
  if (camerashotTexPool) camerashotTexPool->FreeUsedTex(name);
}

void XPostCameraShotVar::CameraShotTexture2DVisible(bool b, const std::string& name) {
  if (!camerashotTexPool) return;
  if (b) {
    camerashotTexPool->SetTexWorkingTag(name);
    return;
  }
  // Hiding gives back what was lent under the name before changing the working tag; the tag that
  // was set is not compared with the name.
  camerashotTexPool->FreeUsedTex(name);
  camerashotTexPool->SetTexWorkingTag("");
}
