/*
 * Benchmarks immediate mesh draws from a camera's post-render callback and turns the totals into
 * one integer score. A start resets the counters and enables the component, OnEnable subscribes to
 * the camera on the same object, and each rendered frame then runs MeasureFrame until enough
 * frames are summed. Without such a camera no frame is measured and no score comes.
 */
#include "render/XDeviceRenderScore.h"

#include <chrono>

#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Transform.h"
#include "foundation/XMath.h"
#include "render/XShaderUtility.h"

void XDeviceRenderScore::SetDeviceRenderScore(engine::Transform* toTrans, Func func, int32_t frameCnt,
                                              int32_t meshCnt) {
  if (!engine::IsAlive(toTrans)) return;
  engine::GameObject* host = toTrans->gameObject();
  XDeviceRenderScore* probe = host->GetComponent<XDeviceRenderScore>();
  if (!func) {
    if (probe) engine::Destroy(probe);
    return;
  }
  if (!probe) probe = host->AddComponent<XDeviceRenderScore>();
  probe->DoDeviceRenderScore(std::move(func), frameCnt, meshCnt);
}

void XDeviceRenderScore::DoDeviceRenderScore(Func func, int32_t frameCnt, int32_t meshCnt) {
  if (!func) {
    mFunc.reset();
    isRendering = false;
    set_enabled(false);
    return;
  }
  if (frameCnt <= 0) {
    mFunc.reset();
    isRendering = false;
    set_enabled(false);
    (*func)(0);
    return;
  }
  sampleFrameCnt = frameCnt;
  sampleMeshCnt = meshCnt;
  renderFrameCount = 0, renderDrawCount = 0, renderMs = 0, frameDrawCount = 0, frameRenderMs = 0;
  mFunc = std::move(func);
  isRendering = true;
  set_enabled(true);
}

std::shared_ptr<engine::Mesh> XDeviceRenderScore::CreateRenderMesh() {
  auto mesh = engine::Mesh::Create();
  mesh->set_name("XDeviceRenderMesh");
  mesh->set_vertices({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
  mesh->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Both triangles are wound the same way, so the computed normals all point to one side of the
  // flat quad.
  mesh->set_triangles({0, 2, 1, 0, 3, 2});
  mesh->RecalculateNormals();
  return mesh;
}

void XDeviceRenderScore::OnEnable() {
  mCamera = GetComponent<engine::Camera>();
  if (engine::Camera* cam = mCamera.Get())
    cam->onPostRender() += engine::Callback<void(engine::Camera*)>::Bind(this, &XDeviceRenderScore::OnCameraRendered);
}

void XDeviceRenderScore::OnDisable() {
  // Uses the camera remembered in OnEnable, so the subscription is removed from the one it was
  // added to.
  if (engine::Camera* cam = mCamera.Get())
    cam->onPostRender() -= engine::Callback<void(engine::Camera*)>::Bind(this, &XDeviceRenderScore::OnCameraRendered);
  mCamera.Reset();
}

void XDeviceRenderScore::OnDestroy() {
  mFunc.reset();
  if (mMat) engine::DestroyImmediate(mMat.get());
  mMat.reset();
  mMesh.reset();
}

void XDeviceRenderScore::OnCameraRendered(engine::Camera*) {
  if (isRendering) MeasureFrame();
}

void XDeviceRenderScore::MeasureFrame() {
  using Clock = std::chrono::steady_clock;
  if (!mMesh) mMesh = CreateRenderMesh();
  if (!mMat) mMat = XShaderUtility::CreateMaterial(std::string("QV/UI/Default"));
  if (mMat) mMat->SetPass(0);
  frameDrawCount = 0;
  frameRenderMs = 0;
  Clock::duration elapsed{};
  // With rounds of 5 ms the stopwatch reads 5, 10 and 15, so the total goes 5, 15, 30 and the loop
  // ends after three rounds, or 300 draws at 100 a round. Whole milliseconds are added, so very
  // fast rounds add 0 until the stopwatch reaches 1.
  do {
    const Clock::time_point roundStart = Clock::now();
    for (int32_t i = 0; i < sampleMeshCnt; ++i) {
      engine::Graphics::DrawMeshNow(*mMesh, renderPosition, engine::Quaternion::identity());
      ++frameDrawCount;
    }
    elapsed += Clock::now() - roundStart;
    frameRenderMs += std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  } while (frameRenderMs <= 16);
  ++renderFrameCount;
  renderDrawCount += frameDrawCount;
  renderMs += frameRenderMs;
  if (renderFrameCount <= sampleFrameCnt) return;
  // Each measured frame adds at least 17 ms, so the divisor is not zero. 300 draws in 30 ms give
  // 10.
  renderScoreVal = static_cast<float>(renderDrawCount) / static_cast<float>(renderMs);
  renderScore = static_cast<int32_t>(XMath::Double45dot(renderScoreVal, 4) * 10000);
  isRendering = false;
  Func func = std::move(mFunc);
  mFunc.reset();
  // Switched off before the call, so a new run started by the callback stays on.
  set_enabled(false);
  if (func) (*func)(renderScore);
}
