// The own depth buffer of XPostProcess.
#include "engine/Shader.h"
#include "foundation/XUtility.h"
#include "render/XDepthTexture.h"
#include "render/XPostProcess.h"

using engine::RenderTextureFormat;

void XPostProcess::set_postUseXDepth(bool on) {
  // The flag is stored first because PostDepthRebuild returns early while it is false.
  mPostUseXDepth = on;
  if (on)
    PostDepthRebuild();
  else
    PostDepthDestroy();
}

void XPostProcess::PostDepthRebuild() {
  if (!mPostUseXDepth || !postCamera()) return;
  // PostDepthCreate fills only empty slots, so without this step a changed pixel size or
  // postQuality would leave the old textures in use.
  PostDepthDestroy();
  PostDepthCreate();
}

std::shared_ptr<engine::RenderTexture> XPostProcess::PostDepthGetRTByQuality(
    bool fixSize, const std::string& name, int w, int h, RenderTextureFormat format, int depth) {
  if (fixSize) {
    // Low passes scale 0.5 and cap 1024, Normal 1 and 1024, High 1 and 2048. w and h are this
    // method's own copies, so the caller's size is unchanged.
    const float scale = postQuality == XPostQuality::Low ? 0.5f : 1.0f;
    const int cap = postQuality == XPostQuality::Low || postQuality == XPostQuality::Normal ? 1024 : 2048;
    XDepthTexture::CapSize(scale, cap, w, h);
  }
  return XDepthTexture::NewTarget(name, w, h, format, depth);
}

void XPostProcess::PostDepthCreate() {
  engine::Camera* cam = postCamera();
  if (!cam) return;
  const int w = cam->pixelWidth(), h = cam->pixelHeight();
  if (!postDepthColorRT)
    postDepthColorRT =
        PostDepthGetRTByQuality(false, PostDepthName_ColorRT, w, h, RenderTextureFormat::RGB111110Float);
  if (!postDepthDepthRT)
    postDepthDepthRT =
        PostDepthGetRTByQuality(true, PostDepthName_DepthRT, w, h, RenderTextureFormat::Depth, 24);
  if (!postDepthTexture)
    postDepthTexture = PostDepthGetRTByQuality(true, PostDepthName_Texture, w, h, RenderTextureFormat::RHalf);
  // The blit is recorded against the two textures made above, so the command buffer has to be made
  // after them and dropped together with them.
  if (!postDepthCmdBuffer) {
    postDepthCmdBuffer = engine::CommandBuffer::Create();
    postDepthCmdBuffer->set_name(PostDepthName_CmdBuffer);
    postDepthCmdBuffer->Blit(postDepthDepthRT->depthBuffer(), postDepthTexture->colorBuffer());
    // A buffer of the same name still on the camera is taken off before the new one is added; the
    // search ends at the first match.
    for (const auto& b : cam->GetCommandBuffers(engine::CameraEvent::AfterForwardOpaque)) {
      if (b->name() == PostDepthName_CmdBuffer) {
        cam->RemoveCommandBuffer(engine::CameraEvent::AfterForwardOpaque, b.get());
        break;
      }
    }
    cam->AddCommandBuffer(engine::CameraEvent::AfterForwardOpaque, postDepthCmdBuffer);
  }
  cam->SetTargetBuffers(postDepthColorRT->colorBuffer(), postDepthDepthRT->depthBuffer());
}

void XPostProcess::PostDepthDestroy() {
  engine::Camera* cam = postCamera();
  // The camera lets go of its targets and of the command buffer before these are destroyed. The
  // target is reset even when no own buffer exists.
  if (cam) cam->set_targetTexture(nullptr);
  if (postDepthCmdBuffer) {
    if (cam) cam->RemoveCommandBuffer(engine::CameraEvent::AfterForwardOpaque, postDepthCmdBuffer.get());
    postDepthCmdBuffer->Clear();
    postDepthCmdBuffer->Release();
    postDepthCmdBuffer.reset();
  }
  for (auto* rt : {&postDepthTexture, &postDepthColorRT, &postDepthDepthRT}) {
    if (*rt) XUtility::Destroy(rt->get());
    rt->reset();
  }
}

// Binds the targets of PostDepthCreate again, so that another target set on the camera in between
// does not last. Does nothing until both textures exist.
void XPostProcess::OnPreRenderCamera() {
  if (!mPostUseXDepth) return;
  engine::Camera* cam = postCamera();
  if (cam && postDepthColorRT && postDepthDepthRT)
    cam->SetTargetBuffers(postDepthColorRT->colorBuffer(), postDepthDepthRT->depthBuffer());
}
