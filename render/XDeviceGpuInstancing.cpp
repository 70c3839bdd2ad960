/*
 * Tests by a real draw whether instancing works on the device. A start stores the callback and
 * enables the component, and the next Update runs the whole check in one go, from the instanced
 * draw through the camera render to the pixel read-back and the answer. Work objects are created
 * on demand and kept in members, so repeated checks in test mode reuse them, while switching the
 * component off releases them through DoDestroy. Failures inside the check are caught in RunCheck,
 * which still answers.
 */
#include "render/XDeviceGpuInstancing.h"

#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/LayerMask.h"
#include "engine/ShaderKernels.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "render/XMeshUtility.h"
#include "render/XShaderUtility.h"

void XDeviceGpuInstancing::RegisterKernel() {
  engine::ShaderKernels::RegisterSurface(kShaderName, [](const engine::SurfaceInput&) { return engine::Color::green(); });
}

void XDeviceGpuInstancing::SetDeviceGpuInstancing(engine::Transform* toTrans, Func funDone) {
  if (!engine::IsAlive(toTrans)) return;
  engine::GameObject* host = toTrans->gameObject();
  auto* probe = host->GetComponent<XDeviceGpuInstancing>();
  if (!funDone) {
    // Switched off first: a deferred destroy would still let this frame's check report.
    if (probe) {
      probe->DoDeviceGpuInstancing(nullptr);
      engine::Destroy(probe);
    }
    return;
  }
  if (!probe) probe = host->AddComponent<XDeviceGpuInstancing>();
  probe->DoDeviceGpuInstancing(std::move(funDone));
}

void XDeviceGpuInstancing::DoDeviceGpuInstancing(Func funDone) {
  if (!funDone) {
    mFunc.reset();
    set_enabled(false);
    return;
  }
  if (!engine::SystemInfo::supportsInstancing()) {
    supportsInstancingRet = -11;
    // The state is settled before the callback runs, so it may start another check from inside.
    mFunc.reset();
    set_enabled(false);
    (*funDone)(-11);
    return;
  }
  // A start during a pending check replaces the waiting callback, which is then never called.
  mFunc = std::move(funDone);
  set_enabled(true);
}

int32_t XDeviceGpuInstancing::theWorkLayer() {
  // Only a found layer is cached; while the result is negative the name is looked up again on each
  // call.
  if (mWorkLayer < 0) mWorkLayer = engine::LayerMask::NameToLayer(XEngineConst::Layer_TMP);
  return mWorkLayer;
}

int32_t XDeviceGpuInstancing::RequireWorkLayer() {
  const int32_t layer = theWorkLayer();
  if (layer < 0) throw std::runtime_error("no engine layer is named " + XEngineConst::Layer_TMP);
  return layer;
}

// Returns the live object in the slot, else adopts a child of that name, else creates one. The
// layer is assigned only when the slot is filled, and a missing layer throws, which RunCheck turns
// into the answer 1.
engine::GameObject* XDeviceGpuInstancing::WorkChild(engine::Ref<engine::GameObject>& slot, const char* name) {
  if (engine::GameObject* go = slot.Get()) return go;
  engine::Transform* t = transform()->Find(name);
  if (!t) t = XUtility::NewGameObjectTrans(name, transform());
  t->gameObject()->set_layer(RequireWorkLayer());
  slot = engine::Ref<engine::GameObject>(t->gameObject());
  return t->gameObject();
}

void XDeviceGpuInstancing::Update() { RunCheck(); }

void XDeviceGpuInstancing::RunCheck() {
  supportsInstancingRet = 1;
  engine::RenderTexture* remembered = nullptr;
  bool reading = false;
  try {
    const int32_t layer = RequireWorkLayer();
    if (!workMat) workMat = XShaderUtility::CreateMaterial(std::string(kShaderName));
    if (!workMat) throw std::runtime_error(std::string("no material for shader ") + kShaderName);
    workMat->set_enableInstancing(true);
    workMat->SetPass(0);

    engine::GameObject* work = WorkChild(mWorkObj, kWorkTransName);
    if (!workMesh) workMesh = XMeshUtility::CreateCircleMesh("XDeviceGpuInstancing", meshRadius, meshTriangleCount, false);
    const engine::Matrix4x4 matrices[] = {work->transform()->localToWorldMatrix()};
    // The draw has to come before cam->Render() below, otherwise the picture would be taken
    // without it.
    engine::Graphics::DrawMeshInstanced(workMesh.get(), 0, workMat.get(), matrices, 1, layer, nullptr);

    engine::Camera* cam = mCamera.Get();
    if (!cam) {
      engine::GameObject* camObj = WorkChild(mCamObj, kCamTransName);
      camObj->transform()->set_localPosition({0, 0, -1});
      cam = camObj->GetComponent<engine::Camera>();
      if (!cam) cam = camObj->AddComponent<engine::Camera>();
      // One bit per layer: layer 8 gives mask 256, so objects on other layers stay out of the
      // picture.
      cam->set_cullingMask(1 << layer);
      cam->set_enabled(false);  // renders only when asked
      mCamera = engine::Ref<engine::Camera>(cam);
    }
    if (!workRT) {
      workRT = engine::RenderTexture::GetTemporary(texWidth, texHeight, 24);
      workRT->set_name("XDeviceGpuInstancing");
    }
    cam->set_targetTexture(workRT);
    cam->Render();
    cam->set_targetTexture(nullptr);

    if (!workTex) workTex = engine::Texture2D::Create(texWidth, texHeight, engine::TextureFormat::RGB24, false);
    remembered = engine::RenderTexture::active();
    // The active target is shared state, so it must be put back even after an exception. The flag
    // is needed because a remembered null is itself a valid state to restore.
    reading = true;
    engine::RenderTexture::set_active(workRT.get());
    workTex->ReadPixels(engine::Rect(0, 0, static_cast<float>(texWidth), static_cast<float>(texHeight)), 0, 0);
    workTex->Apply();
    engine::RenderTexture::set_active(remembered);
    reading = false;
    supportsInstancingRet = workTex->GetPixel(0, 0) == engine::Color(0, 1, 0, 1) ? 0 : -1;
  } catch (const std::exception& e) {
    if (reading) engine::RenderTexture::set_active(remembered);
    supportsInstancingRet = 1;
    XLog::LogError("XDeviceGpuInstancing | ", e.what());
  }
  // The run is over before anyone hears of it, so a callback that starts a new check keeps it.
  Func func = std::move(mFunc);
  mFunc.reset();
  // Disabling triggers OnDisable and so DoDestroy. It must come before the callback, because a
  // check started there would otherwise be switched off again right away.
  if (!testMode) set_enabled(false);
  if (func) (*func)(supportsInstancingRet);
}

void XDeviceGpuInstancing::DoDestroy() {
  // Deferred: the host may be in the middle of destroying its children; the check runs again
  // no earlier than the next frame, after these are gone.
  if (engine::GameObject* go = mWorkObj.Get()) engine::Destroy(go);
  if (engine::GameObject* go = mCamObj.Get()) engine::Destroy(go);
  // Emptied at once although the objects die later, and each resource below is tested first, so
  // the second call that OnDestroy makes after OnDisable finds nothing left to do.
  mWorkObj.Reset();
  mCamObj.Reset();
  mCamera.Reset();
  if (workRT) engine::RenderTexture::ReleaseTemporary(workRT.get());
  workRT.reset();
  if (workTex) engine::DestroyImmediate(workTex.get());
  workTex.reset();
  if (workMesh) engine::DestroyImmediate(workMesh.get());
  workMesh.reset();
  if (workMat) engine::DestroyImmediate(workMat.get());
  workMat.reset();
}

void XDeviceGpuInstancing::OnDestroy() {
  mFunc.reset();
  DoDestroy();
}
