/*
 * Turns the cell texture that scripts fill into a mask and lays it over the scene image. A frame
 * goes through the data texture, the optional blur, the mini map and then the composite, and each
 * stage reads what the one before it left. The textures live in the post process's fogOfWarVar
 * rather than in the effect, so disabling and enabling can find them again. InitPostEffect must
 * have run for the mini map to have an image to show itself in.
 */
#include "render/XPostEffectFogOfWar.h"

#include <array>
#include <memory>
#include <utility>

#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "foundation/XUtility.h"
#include "render/XPostProcess.h"
#include "render/XPostRTPool.h"
#include "render/XPostUtility.h"

using engine::RenderTexture;

namespace {

bool Sized(int32_t side) { return side >= 1 && side <= engine::Texture::kMaxDimension; }

// What the step can make from the settings the scripts wrote.
bool CanRender(const XPostFogOfWarParam& p) {
  // WorldToProjector divides by both fog sizes, so zero is refused, while a negative size passes
  // and mirrors the mask. The mini map's size counts only while the mini map is on.
  return p.fogSizeX != 0 && p.fogSizeZ != 0 && Sized(p.fogDataTexW) && Sized(p.fogDataTexH) &&
         (!p.fogMini || Sized(p.fogMiniTexSize));
}

// Materials take shared pointers, while the render calls hand over raw ones. This recovers the
// owner, and gives null for a null texture or one that no shared pointer owns.
std::shared_ptr<engine::Texture> Shared(engine::Texture* tex) {
  return tex ? std::static_pointer_cast<engine::Texture>(tex->weak_from_this().lock()) : nullptr;
}

// A held render texture of that size and format, released and made anew when it differs.
void EnsureRT(std::shared_ptr<RenderTexture>& rt, const char* name, int w, int h,
              engine::RenderTextureFormat format = engine::RenderTextureFormat::ARGB32, int depth = 0) {
  // Only width and height are compared; the format and depth arguments matter when a texture is
  // made.
  if (rt && rt->width() == w && rt->height() == h) return;
  XPostRTPool::FreeTempRT(rt.get());
  rt = XPostRTPool::NewTempRT(name, w, h, depth, format, engine::FilterMode::Bilinear,
                              engine::TextureWrapMode::Clamp);
}

void SetCameraDepth(XPostProcess& post) {
  engine::Camera* cam = post.postCamera();
  if (!cam) return;
  cam->set_depthTextureMode(post.postUseXDepth() ? engine::DepthTextureMode::None
                                                 : cam->depthTextureMode() | engine::DepthTextureMode::Depth);
}

}  // namespace

bool XPostEffectFogOfWar::OnPostEffectEnable(bool isOnValidate) {
  // The base class goes first, so its part of the enabling has already happened when a check below
  // answers false.
  if (!XPostEffectBase::OnPostEffectEnable(isOnValidate)) return false;
  if (!XPostUtility::FogOfWarMat()) return false;
  if (!XPostUtility::IsSupportDepthTexture("")) return false;
  InitPostEffect();
  return true;
}

void XPostEffectFogOfWar::InitPostEffect() {
  XPostProcess* post = xPostProcess();
  if (!post || !post->fogOfWarParam || !post->fogOfWarVar) return;
  XPostFogOfWarParam& p = *post->fogOfWarParam;
  XPostFogOfWarVar& var = *post->fogOfWarVar;
  if (auto mat = XPostUtility::FogOfWarMat()) mat->SetColor(PropId(mFogColorId, "_FogColor"), p.fogColor);
  // An image already found is kept. Otherwise one on the parent is reused as it is, and only a
  // newly added one is set up here; it stays hidden until RenderFogMiniOfWar has a texture for it.
  // Without a parent the effect runs with no mini map image.
  if (!var.miniRawImg) {
    if (engine::GameObject* parent = var.miniImgParent.Get()) {
      engine::RawImage* image = parent->GetComponent<engine::RawImage>();
      if (!image) {
        image = parent->AddComponent<engine::RawImage>();
        image->set_enabled(false);
        image->set_raycastTarget(true);
      }
      var.miniRawImg = engine::Ref<engine::RawImage>(image);
    }
  }
  SetCameraDepth(*post);
  p.paramChanged = true;
}

void XPostEffectFogOfWar::OnPostEffectDisable(bool isClearRes) {
  XPostProcess* post = xPostProcess();
  if (post && post->postUseXDepth())
    if (engine::Camera* cam = post->postCamera()) cam->set_depthTextureMode(engine::DepthTextureMode::None);
  // No further frame would update the mini map once the effect is off, so its image is hidden; the
  // next rendered frame shows it again if the mini map is on.
  if (post && post->fogOfWarVar)
    if (engine::RawImage* image = post->fogOfWarVar->miniRawImg.Get()) image->set_enabled(false);
  XPostEffectBase::OnPostEffectDisable(isClearRes);
}

void XPostEffectFogOfWar::OnPostEffectDestroy() {
  if (XPostProcess* post = xPostProcess(); post && post->fogOfWarVar) post->fogOfWarVar->Clear(true);
  XPostEffectBase::OnPostEffectDestroy();
}

// The second row reads column 2, so world z becomes v. With fogSizeX 200 and centre x 50, the
// scale is 0.005 and the offset 0.5 - 0.25 = 0.25: x -50 maps to u 0, x 50 to 0.5 and x 150 to 1.
// Both sizes must be non-zero, which CanRender ensures for the render step.
engine::Matrix4x4 XPostEffectFogOfWar::WorldToProjector(const XPostFogOfWarParam& p) {
  engine::Matrix4x4 m = engine::Matrix4x4::identity();
  m(0, 0) = 1.0f / p.fogSizeX;
  m(0, 3) = 0.5f - p.fogCenterPos.x / p.fogSizeX;
  m(1, 2) = 1.0f / p.fogSizeZ;
  m(1, 3) = 0.5f - p.fogCenterPos.z / p.fogSizeZ;
  return m;
}

bool XPostEffectFogOfWar::OnRenderPostEffect(RenderTexture* rtSrc, RenderTexture* rtDest) {
  XPostProcess* post = xPostProcess();
  auto mat = XPostUtility::FogOfWarMat();
  // The chain takes rtDest whatever this answers: drawing nothing would hand on its old colour.
  if (!post || !post->fogOfWarParam || !post->fogOfWarVar || !mat || !CanRender(*post->fogOfWarParam)) {
    engine::Graphics::Blit(rtSrc, rtDest);
    return true;
  }
  XPostFogOfWarParam& p = *post->fogOfWarParam;
  if (p.paramChanged) {
    p.paramChanged = false;
    InitPostEffect();
  }
  // Held: a script's record written meanwhile must not free what this frame draws with.
  const std::shared_ptr<XPostFogOfWarVar> var = post->fogOfWarVar;
  // A changed size replaces the texture, and the cells written to the old one are not carried
  // over, so scripts have to fill the new one.
  if (!var->dataTex2D || var->dataTex2D->width() != p.fogDataTexW ||
      var->dataTex2D->height() != p.fogDataTexH) {
    if (var->dataTex2D) XUtility::Destroy(var->dataTex2D.get());
    var->dataTex2D =
        engine::Texture2D::Create(p.fogDataTexW, p.fogDataTexH, engine::TextureFormat::RGB24, false);
    var->dataTex2D->set_name("XPostFogOfWarDataTex2D");
    var->dataTex2D->set_wrapMode(engine::TextureWrapMode::Clamp);
    var->dataTex2D->set_filterMode(engine::FilterMode::Bilinear);
  }
  std::shared_ptr<engine::Texture> mask = var->dataTex2D;
  // An offset of 0 skips the Gaussian rounds as well, whatever blurSamples says, and the cell
  // texture itself becomes the mask at full size.
  if (p.blurOffset != 0) {
    const int w = XPostUtility::FixDownSize2N(p.fogDataTexW, p.blurDownRate, 2048);
    const int h = XPostUtility::FixDownSize2N(p.fogDataTexH, p.blurDownRate, 2048);
    EnsureRT(var->dataSrcRT, "XPostFogOfWarDataSrcRT", w, h);
    engine::Graphics::Blit(var->dataTex2D.get(), var->dataSrcRT.get());
    // The work texture copies the shape of the source texture because the two swap roles in the
    // rounds below.
    EnsureRT(var->dataWorkRT, "XPostFogOfWarDataWorkRT", var->dataSrcRT->width(), var->dataSrcRT->height(),
             var->dataSrcRT->format(), var->dataSrcRT->depth());
    const float b = p.blurOffset;
    // The four taps are the corners of a square around the texel: an offset of 1.5 gives (-1.5,
    // -1.5), (-1.5, 1.5), (1.5, 1.5) and (1.5, -1.5).
    const std::array<engine::Vector2, 4> taps = {engine::Vector2(-b, -b), engine::Vector2(-b, b),
                                                 engine::Vector2(b, b), engine::Vector2(b, -b)};
    engine::Graphics::BlitMultiTap(var->dataSrcRT.get(), var->dataWorkRT.get(),
                                   XPostUtility::MultiTapMat().get(), taps);
    // The tapped image is in dataWorkRT, so the rounds start from there. Each round draws pass 1
    // into the spare texture and pass 0 back, swapping after each draw so that no draw reads its
    // own target. Two swaps a round mean that the result ends in dataWorkRT for any number of
    // rounds, including none.
    RenderTexture* latest = var->dataWorkRT.get();
    RenderTexture* spare = var->dataSrcRT.get();
    auto blur = XPostUtility::BlurGaussianMat();
    for (int i = 0; i < p.blurSamples; ++i) {
      engine::Graphics::Blit(latest, spare, blur.get(), 1);
      std::swap(latest, spare);
      engine::Graphics::Blit(latest, spare, blur.get(), 0);
      std::swap(latest, spare);
    }
    mask = Shared(latest);
  }
  // The mini map is drawn from the finished mask, so it shows the same blur as the scene.
  RenderFogMiniOfWar(mask.get());
  mat->SetTexture(PropId(mFogDataTexId, "_FogDataTex"), mask);
  mat->SetMatrix(PropId(mWorldToProjectorId, "_WorldToProjector"), WorldToProjector(p));
  mat->SetMatrix(PropId(mFrustumCornersId, "_FrustumCorners"),
                 XPostUtility::CreateFrustumMatrix(post->postCamera()));
  // The previous target is restored after the quad, so that later drawing does not go to rtDest.
  RenderTexture* previous = RenderTexture::active();
  RenderTexture::set_active(rtDest);
  mat->SetTexture(PropId(mMainTexId, "_MainTex"), Shared(rtSrc));
  XPostUtility::BlitMatrixOrthoWithFrustumCorner(mat.get(), 0);
  RenderTexture::set_active(previous);
  return true;
}

void XPostEffectFogOfWar::RenderFogMiniOfWar(engine::Texture* texSrc) {
  XPostProcess* post = xPostProcess();
  if (!post || !post->fogOfWarParam || !post->fogOfWarVar) return;
  const XPostFogOfWarParam& p = *post->fogOfWarParam;
  XPostFogOfWarVar& var = *post->fogOfWarVar;
  // This stays null while the mini map is off, which below both takes the texture from the image
  // and hides it.
  std::shared_ptr<engine::Texture> shown;
  if (p.fogMini) {
    EnsureRT(var.dataMiniRT, "XPostFogOfWarDataMiniRT", p.fogMiniTexSize, p.fogMiniTexSize);
    engine::Graphics::Blit(texSrc, var.dataMiniRT.get(), XPostUtility::FogOfWarMiniMat().get(), 1);
    shown = var.dataMiniRT;
  } else {
    // The handle is dropped along with the texture; otherwise EnsureRT would find a matching size
    // when the mini map is switched on again and keep the released texture.
    XPostRTPool::FreeTempRT(var.dataMiniRT.get());
    var.dataMiniRT.reset();
  }
  if (engine::RawImage* image = var.miniRawImg.Get()) {
    // The image is given its texture every frame, so a texture remade at another size reaches it
    // at once.
    image->set_texture(shown);
    image->set_enabled(shown != nullptr);
  }
}
