/*
 * Makes a camera draw into colour and depth textures of its own and publishes a copy of the depth
 * as the global "_CameraDepthTexture". OnEnable hooks the camera and rebuilds the targets; a
 * command buffer on the camera then copies depth after the opaque objects, and OnRenderImage
 * brings the colour to the destination. Update publishes the texture. Targets are remade only
 * through Rebuild, so a changed depthQuality or camera size takes effect there.
 */
#include "render/XDepthTexture.h"

#include "engine/Graphics.h"
#include "engine/Mathf.h"
#include "engine/Shader.h"
#include "foundation/XUtility.h"

using engine::RenderTexture;
using engine::RenderTextureFormat;

// Scales both sides, then limits the longer one alone. With scale 0.5 and cap 1024, 2400 x 1080
// becomes 1200 x 540 and then 1024 x 540.
void XDepthTexture::CapSize(float scale, int cap, int& w, int& h) {
  w = engine::Mathf::RoundToInt(scale * static_cast<float>(w));
  h = engine::Mathf::RoundToInt(scale * static_cast<float>(h));
  if (w > cap && w >= h)
    w = cap;
  else if (h > w && h > cap)
    h = cap;
}

std::shared_ptr<RenderTexture> XDepthTexture::NewTarget(const std::string& name, int w, int h,
                                                        RenderTextureFormat format, int depth) {
  auto rt = std::make_shared<RenderTexture>(w, h, depth, format);
  rt->set_name(name);
  rt->set_filterMode(engine::FilterMode::Bilinear);
  rt->set_wrapMode(engine::TextureWrapMode::Clamp);
  rt->set_autoGenerateMips(false);
  return rt;
}

engine::Camera* XDepthTexture::targetCam() {
  if (!mTargetCam) mTargetCam = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
  return mTargetCam.Get();
}

std::shared_ptr<RenderTexture> XDepthTexture::CreateRTByQuality(const std::string& name,
                                                                RenderTextureFormat format, int depth) {
  engine::Camera* cam = targetCam();
  // Without a camera the size falls back to 1 x 1.
  int w = cam ? cam->pixelWidth() : 1, h = cam ? cam->pixelHeight() : 1;
  switch (depthQuality) {
    case QualityLv::Low:
      CapSize(0.3f, 512, w, h);
      break;
    case QualityLv::Normal:
      CapSize(0.5f, 1024, w, h);
      break;
    default:
      CapSize(1.0f, 2048, w, h);
      break;
  }
  return NewTarget(name, w, h, format, depth);
}

void XDepthTexture::InitTexAndBufs() {
  engine::Camera* cam = targetCam();
  if (!cam) return;
  // Existing pieces are kept, so a repeated call only fills gaps and sets the camera's targets
  // again.
  if (!depthColorRT)
    depthColorRT = CreateRTByQuality(DepthColorRTName, RenderTextureFormat::RGB111110Float, 0);
  if (!depthDepthRT) depthDepthRT = CreateRTByQuality(DepthDepthRTName, RenderTextureFormat::Depth, 24);
  if (!depthTexture) depthTexture = CreateRTByQuality(DepthTextureName, RenderTextureFormat::RHalf, 0);
  if (!depthCmdBuffer) {
    depthCmdBuffer = engine::CommandBuffer::Create();
    depthCmdBuffer->set_name(DepthCmdBufName);
    // Records the copy by naming both textures, so they have to exist before this point.
    depthCmdBuffer->Blit(depthDepthRT->depthBuffer(), depthTexture->colorBuffer());
    cam->AddCommandBuffer(engine::CameraEvent::AfterForwardOpaque, depthCmdBuffer);
  }
  cam->SetTargetBuffers(depthColorRT->colorBuffer(), depthDepthRT->depthBuffer());
}

void XDepthTexture::DisposeTexAndBufs() {
  if (engine::Camera* cam = mTargetCam.Get()) {
    if (depthCmdBuffer)
      cam->RemoveCommandBuffer(engine::CameraEvent::AfterForwardOpaque, depthCmdBuffer.get());
    // The camera lets go of the targets before they are destroyed below.
    cam->set_targetTexture(nullptr);
  }
  if (depthCmdBuffer) {
    depthCmdBuffer->Clear();
    depthCmdBuffer->Release();
    depthCmdBuffer.reset();
  }
  for (auto* rt : {&depthTexture, &depthColorRT, &depthDepthRT}) {
    if (*rt) XUtility::Destroy(rt->get());
    rt->reset();
  }
}

void XDepthTexture::Rebuild() {
  engine::Camera* cam = targetCam();
  if (!cam) return;
  // Disposing comes first because InitTexAndBufs would otherwise keep the textures of the old
  // size.
  DisposeTexAndBufs();
  InitTexAndBufs();
  cam->set_enabled(true);
}

void XDepthTexture::Dispose() {
  Hook(false);
  DisposeTexAndBufs();
  // Cleared last, since DisposeTexAndBufs reaches the camera through this reference.
  mTargetCam.Reset();
}

void XDepthTexture::Hook(bool on) {
  using PreHandler = engine::Callback<void(engine::Camera*)>;
  using Handler = engine::Callback<void(engine::Camera*, RenderTexture*, RenderTexture*)>;
  // The old hook is taken off even when hooking anew, so calling Hook(true) twice still leaves one
  // callback of each kind.
  if (engine::Camera* cam = mHooked.Get()) {
    cam->onPreRender().Remove(engine::CallbackKey::Member(this, &XDepthTexture::OnPreRenderCamera));
    cam->onRenderImage().Remove(engine::CallbackKey::Member(this, &XDepthTexture::OnRenderImage));
  }
  mHooked.Reset();
  engine::Camera* cam = on ? targetCam() : nullptr;
  if (!cam) return;
  mHooked = engine::Ref<engine::Camera>(cam);
  cam->onPreRender() += PreHandler(engine::CallbackKey::Member(this, &XDepthTexture::OnPreRenderCamera),
                                   [this](engine::Camera*) { OnPreRenderCamera(); });
  cam->onRenderImage() +=
      Handler(engine::CallbackKey::Member(this, &XDepthTexture::OnRenderImage),
              [this](engine::Camera*, RenderTexture* s, RenderTexture* d) { OnRenderImage(s, d); });
}

void XDepthTexture::OnEnable() {
  Hook(true);
  Rebuild();
}

void XDepthTexture::OnDisable() { Hook(false); }

// Set again on each update, so a texture remade by Rebuild replaces the old one for the shaders.
void XDepthTexture::Update() { engine::Shader::SetGlobalTexture("_CameraDepthTexture", depthTexture); }

void XDepthTexture::OnPreRenderCamera() {
  engine::Camera* cam = targetCam();
  // Points the camera back at our targets before it renders, in case something else changed them
  // in between.
  if (cam && depthColorRT && depthDepthRT)
    cam->SetTargetBuffers(depthColorRT->colorBuffer(), depthDepthRT->depthBuffer());
}

void XDepthTexture::OnRenderImage(RenderTexture*, RenderTexture* destination) {
  // The source argument is ignored because the camera's picture is in depthColorRT.
  if (depthColorRT) engine::Graphics::Blit(depthColorRT.get(), destination);
}

void XDepthTexture::OnDestroy() { Dispose(); }

// Only the quality and the enabled state are copied; the clone creates textures for its own camera
// when it is enabled.
std::shared_ptr<engine::Component> XDepthTexture::Clone() const {
  auto c = std::make_shared<XDepthTexture>();
  c->depthQuality = depthQuality;
  c->set_enabled(enabled());
  return c;
}
