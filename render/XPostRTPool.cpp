/*
 * Hands out render textures with two kinds of lifetime. The TakeRT overloads and TakeDownSampleRT
 * borrow from the engine's temporaries and record the loan in rtList, which ReleaseRT shortens by
 * one entry and Clear empties. A borrowed texture must not be used after either of them has given
 * it back, even if a shared pointer to it remains. NewTempRT and FreeTempRT never touch rtList, so
 * Clear does not affect their textures.
 */
#include "render/XPostRTPool.h"

#include <algorithm>
#include <array>

#include "engine/Graphics.h"
#include "engine/Mathf.h"
#include "foundation/XEngineConst.h"
#include "render/XPostUtility.h"

XPostRTPool& XPostRTPool::Instance() {
  static XPostRTPool pool;
  return pool;
}

std::shared_ptr<engine::RenderTexture> XPostRTPool::TakeRT(const std::string& title, int width, int height,
                                                           engine::RenderTextureFormat format, int depth,
                                                           engine::FilterMode filterMode,
                                                           engine::TextureWrapMode wrapMode) {
  auto rt = engine::RenderTexture::GetTemporary(width, height, depth, format);
  // A temporary may come back from an earlier use, so filter, wrap and name are set on every take.
  rt->set_filterMode(filterMode);
  rt->set_wrapMode(wrapMode);
  rt->set_name(title.empty() ? "XPostRTPool_undefined" : title);
  rtList.push_back(rt);
  return rt;
}

std::shared_ptr<engine::RenderTexture> XPostRTPool::TakeRT(const std::string& title,
                                                           const engine::RenderTexture* rt) {
  if (!rt) return nullptr;
  return TakeRT(title, rt->width(), rt->height(), rt->format(), rt->depth(), rt->filterMode(), rt->wrapMode());
}

std::shared_ptr<engine::RenderTexture> XPostRTPool::TakeDownSampleRT(engine::RenderTexture* src,
                                                                     float downSampleFactor) {
  if (!engine::IsAlive(src)) return nullptr;
  // With factor 0.25, 1080 x 1920 becomes 270 x 480. A side of 1 gives 0.25, which rounds to 0 and
  // is raised to 1, since a texture needs at least one pixel per side.
  const int w = std::max(1, engine::Mathf::RoundToInt(static_cast<float>(src->width()) * downSampleFactor));
  const int h = std::max(1, engine::Mathf::RoundToInt(static_cast<float>(src->height()) * downSampleFactor));
  auto rt = TakeRT(src->name(), w, h, src->format(), src->depth(), engine::FilterMode::Bilinear,
                   engine::TextureWrapMode::Clamp);
  static const std::array<engine::Vector2, 4> kTaps = {
      engine::Vector2(-1, -1), engine::Vector2(-1, 1), engine::Vector2(1, 1), engine::Vector2(1, -1)};
  engine::Graphics::BlitMultiTap(src, rt.get(), XPostUtility::MultiTapMat().get(), kTaps);
  return rt;
}

void XPostRTPool::ReleaseRT(engine::RenderTexture* rt) {
  if (!rt) return;
  auto it = std::find_if(rtList.begin(), rtList.end(), [rt](const auto& r) { return r.get() == rt; });
  if (it == rtList.end()) return;
  // Moved out before the erase so that the texture stays alive for ReleaseTemporary, which gets
  // only a raw pointer.
  auto held = std::move(*it);
  rtList.erase(it);
  engine::RenderTexture::ReleaseTemporary(held.get());
}

void XPostRTPool::Clear() {
  // The list keeps its capacity, so steady frames take and give back without allocating.
  for (const auto& rt : rtList) engine::RenderTexture::ReleaseTemporary(rt.get());
  rtList.clear();
}

std::shared_ptr<engine::RenderTexture> XPostRTPool::NewTempRT(const std::string& title, int width, int height,
                                                              int depth, engine::RenderTextureFormat format,
                                                              engine::FilterMode filterMode,
                                                              engine::TextureWrapMode wrapMode) {
  // One bad side replaces both: 512 x 0 becomes the full design size, not 512 wide.
  if (width <= 0 || height <= 0) {
    width = XEngineConst::ScreenDesignWidth;
    height = XEngineConst::ScreenDesignHeight;
  }
  auto rt = std::make_shared<engine::RenderTexture>(width, height, depth, format);
  rt->set_filterMode(filterMode);
  rt->set_wrapMode(wrapMode);
  rt->set_autoGenerateMips(false);
  rt->set_name(title.empty() ? "undefined" : title);
  return rt;
}

void XPostRTPool::FreeTempRT(engine::RenderTexture* rt) {
  if (!rt) return;
  // The active target is unset first, so that later drawing does not go to a texture whose memory
  // has been freed.
  if (engine::RenderTexture::active() == rt) engine::RenderTexture::set_active(nullptr);
  rt->DiscardContents();
  rt->Release();
}

void XPostRTPool::SetRenderTexName(engine::RenderTexture* rt, const std::string& name) {
  if (rt) rt->set_name(name.empty() ? "XPostSetRTname_default" : name);
}
