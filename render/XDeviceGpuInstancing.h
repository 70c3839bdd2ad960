#pragma once
// XDeviceGpuInstancing: checks that instanced drawing really draws. In the per-frame step after
// a start it draws a green disc instanced on the work layer, renders it with its own switched-off
// camera into a small render target, reads the target back and answers 0 when the corner pixel
// is opaque green, -1 when it is not, -11 at once on a device without instanced drawing, and 1
// when the check failed with an error (logged as "XDeviceGpuInstancing | " and the message).
// It answers once and switches itself off, which destroys its work objects; in test mode it
// stays on and repeats the check every frame without reports, keeping them.
//
// The disc's shader "QV/GpuInstancing/Support" comes from the shader bundle; its surface kernel
// (RegisterKernel) paints solid green, so the camera's CPU render shows what the instanced draw
// left in the picture.

#include <cstdint>
#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"

class XDeviceGpuInstancing : public engine::MonoBehaviour {
 public:
  struct OnDeviceGpuInstancingTag;
  using OnDeviceGpuInstancing = script::Delegate<void(int32_t ret), OnDeviceGpuInstancingTag>;
  using Func = script::Callback<OnDeviceGpuInstancing>;

  static constexpr const char* kShaderName = "QV/GpuInstancing/Support";
  static constexpr const char* kWorkTransName = "XDeviceGpuInstancing_WorkTrans";
  static constexpr const char* kCamTransName = "XDeviceGpuInstancing_CamTrans";

  int32_t texWidth = 8;
  int32_t texHeight = 8;
  float meshRadius = 1.0f;
  int32_t meshTriangleCount = 32;
  bool testMode = false;
  int32_t supportsInstancingRet = 1;
  std::shared_ptr<engine::Texture2D> workTex;
  std::shared_ptr<engine::RenderTexture> workRT;
  std::shared_ptr<engine::Mesh> workMesh;
  std::shared_ptr<engine::Material> workMat;

  // The layer named XEngineConst::Layer_TMP, resolved on first use; -1 while no layer has it.
  int32_t theWorkLayer();

  // funDone given: find or add the probe on toTrans's object and start; none: remove it.
  static void SetDeviceGpuInstancing(engine::Transform* toTrans, Func funDone);
  // None: switch off. A device without instanced drawing: answer -11 at once. Else the check
  // runs in the next per-frame step.
  void DoDeviceGpuInstancing(Func funDone);
  // Removes the work children and frees the texture, render target, mesh and material.
  void DoDestroy();

  // The solid green surface of the support shader (start-up, main thread).
  static void RegisterKernel();

  void Awake() override { set_enabled(false); }
  void Update() override;
  void OnDisable() override { DoDestroy(); }
  void OnDestroy() override;

 private:
  void RunCheck();
  engine::GameObject* WorkChild(engine::Ref<engine::GameObject>& slot, const char* name);
  int32_t RequireWorkLayer();

  int32_t mWorkLayer = -1;
  engine::Ref<engine::GameObject> mWorkObj, mCamObj;
  engine::Ref<engine::Camera> mCamera;
  Func mFunc;
};
