#pragma once
// XDeviceRenderScore: a draw-call benchmark. After its object's camera has rendered, each
// measured frame draws a small quad immediately in rounds of `sampleMeshCnt` until the frame's
// millisecond total passes 16; after `sampleFrameCnt` + 1 frames it reports the draws per
// millisecond (times 10000) once and switches itself off.
//
// The millisecond total of a frame adds the stopwatch's running total after each round (the
// stopwatch is not reset between rounds): that fixes the score's scale, which scripts compare
// with stored scores.

#include <cstdint>
#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"

class XDeviceRenderScore : public engine::MonoBehaviour {
 public:
  struct OnDeviceRenderScoreTag;
  using OnDeviceRenderScore = script::Delegate<void(int32_t score), OnDeviceRenderScoreTag>;
  using Func = script::Callback<OnDeviceRenderScore>;

  int32_t sampleFrameCnt = 0;
  int32_t sampleMeshCnt = 100;
  engine::Vector3 renderPosition{0, -10000, 0};
  int32_t renderScore = 0;
  float renderScoreVal = 0;
  bool isRendering = false;
  int32_t renderFrameCount = 0;
  int32_t renderDrawCount = 0;
  int64_t renderMs = 0;
  int32_t frameDrawCount = 0;
  int64_t frameRenderMs = 0;

  // func given: find or add the probe on toTrans's object and start; none: remove it.
  static void SetDeviceRenderScore(engine::Transform* toTrans, Func func, int32_t frameCnt = 20,
                                   int32_t meshCnt = 100);
  // None: stop. frameCnt 0 or less: answer 0 at once. Else start measuring.
  void DoDeviceRenderScore(Func func, int32_t frameCnt, int32_t meshCnt);

  // The quad drawn: "XDeviceRenderMesh".
  static std::shared_ptr<engine::Mesh> CreateRenderMesh();

  void Awake() override { set_enabled(false); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnCameraRendered(engine::Camera* camera);
  void MeasureFrame();
  Func mFunc;
  std::shared_ptr<engine::Mesh> mMesh;
  std::shared_ptr<engine::Material> mMat;
  engine::Ref<engine::Camera> mCamera;
};
