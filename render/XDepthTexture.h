#pragma once
// XDepthTexture: a camera's own depth buffer as a component. The camera renders its colour
// and depth into render targets of its own (scaled and capped by depthQuality), a command
// buffer copies the depth buffer after the opaque geometry into a 16-bit float texture, which
// is published every frame as the global "_CameraDepthTexture", and the colour target is
// copied to the camera's output after it rendered. Main thread only.

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"

class XDepthTexture : public engine::MonoBehaviour {
 public:
  static constexpr const char* DepthColorRTName = "XDepthTexture.DepthColorRT";
  static constexpr const char* DepthDepthRTName = "XDepthTexture.DepthDepthRT";
  static constexpr const char* DepthCmdBufName = "XDepthTexture.DepthCmdBuf";
  static constexpr const char* DepthTextureName = "XDepthTexture.DepthTexture";

  enum class QualityLv : int32_t { Low = 0, Normal = 1, High = 2 };

  QualityLv depthQuality = QualityLv::Normal;
  std::shared_ptr<engine::RenderTexture> depthTexture, depthColorRT, depthDepthRT;
  std::shared_ptr<engine::CommandBuffer> depthCmdBuffer;

  engine::Camera* targetCam();
  // With a camera: tear down, build, and switch the camera on.
  void Rebuild();
  // Tears down and forgets the camera.
  void Dispose();

  // round(scale x side), then the larger side capped (the other kept, so the aspect ratio is not).
  static void CapSize(float scale, int cap, int& w, int& h);
  // A render target of that size named, bilinear, clamped, without automatic mips.
  static std::shared_ptr<engine::RenderTexture> NewTarget(const std::string& name, int w, int h,
                                                          engine::RenderTextureFormat format, int depth);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  std::shared_ptr<engine::RenderTexture> CreateRTByQuality(const std::string& name,
                                                           engine::RenderTextureFormat format, int depth = 0);
  void InitTexAndBufs();
  void DisposeTexAndBufs();
  void Hook(bool on);
  void OnPreRenderCamera();
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination);

  engine::Ref<engine::Camera> mTargetCam;
  engine::Ref<engine::Camera> mHooked;
};
