#pragma once
// XPostRTPool: the post-processing chain's per-frame list of temporary render textures, all
// given back to the engine's reuse pool together at the end of each rendered frame (Clear), so
// steady frames allocate nothing; plus the long-lived render textures that camera shots and the
// fog of war own (NewTempRT, FreeTempRT). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/RenderTexture.h"

class XPostRTPool {
 public:
  // The shared pool, made on first use.
  static XPostRTPool& Instance();

  // The temporaries taken since the last Clear, in taking order.
  std::vector<std::shared_ptr<engine::RenderTexture>> rtList;

  // A temporary of that size, format and depth bits, with that filtering and wrapping, named
  // title ("XPostRTPool_undefined" when empty); listed until Clear.
  std::shared_ptr<engine::RenderTexture> TakeRT(
      const std::string& title, int width, int height,
      engine::RenderTextureFormat format = engine::RenderTextureFormat::ARGB32, int depth = 24,
      engine::FilterMode filterMode = engine::FilterMode::Bilinear,
      engine::TextureWrapMode wrapMode = engine::TextureWrapMode::Clamp);
  // The same with rt's size, format, depth bits, filtering and wrapping.
  std::shared_ptr<engine::RenderTexture> TakeRT(const std::string& title, const engine::RenderTexture* rt);
  // A temporary named like src at round(side x factor) (at least 1), src's format and depth,
  // bilinear and clamped, holding src through a four-tap blit of MultiTapMat with the offsets
  // (-1, -1), (-1, 1), (1, 1), (1, -1).
  std::shared_ptr<engine::RenderTexture> TakeDownSampleRT(engine::RenderTexture* src, float downSampleFactor);
  // Gives back a listed texture early; anything else is ignored.
  void ReleaseRT(engine::RenderTexture* rt);
  // Gives back every listed texture and empties the list.
  void Clear();

  // A render texture the caller owns (not listed): a non-positive width or height makes it the
  // design screen size (1080 x 1920); that filtering and wrapping, no automatic mips; named
  // title ("undefined" when empty).
  static std::shared_ptr<engine::RenderTexture> NewTempRT(
      const std::string& title, int width = 0, int height = 0, int depth = 24,
      engine::RenderTextureFormat format = engine::RenderTextureFormat::ARGB32,
      engine::FilterMode filterMode = engine::FilterMode::Bilinear,
      engine::TextureWrapMode wrapMode = engine::TextureWrapMode::Clamp);
  // Stops it being the active target, discards its contents and frees its memory; the object
  // stays. Null is ignored.
  static void FreeTempRT(engine::RenderTexture* rt);
  // "XPostSetRTname_default" for an empty name; null is ignored.
  static void SetRenderTexName(engine::RenderTexture* rt, const std::string& name);
};
