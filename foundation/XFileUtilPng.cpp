// XFileUtil's picture savers: textures and render targets written as PNG files. Both answer
// the real result of the write.
#include "engine/MainThread.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"

// Encodes textures as PNG and hands the bytes to FileWriteBytes, on the main thread. A texture
// that is not alive is logged and gives false; an empty encoding gives false without a log entry
// here. The render-target path first copies the chosen area into a temporary texture and then
// follows the same two steps.
bool XFileUtil::SaveTexture2DToPNG(const engine::Texture2D* tex, const std::string& filePath) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!engine::IsAlive(tex)) {
    XLog::LogError("SaveTexture2DToPNG: no texture | ", filePath);
    return false;
  }
  const std::vector<uint8_t> png = tex->EncodeToPNG();
  if (png.empty()) return false;
  return FileWriteBytes(filePath, png);
}

bool XFileUtil::SaveRenderTextureToPNG(engine::RenderTexture* rt, const std::string& filePath,
                                       engine::TextureFormat texFormat, int cutCenterWidth,
                                       int cutCenterHeight, int topCanvasHeight, int bottomCanvasHeight) {
  ENGINE_ASSERT_MAIN_THREAD();
  (void)topCanvasHeight;  // part of the call, not of the cut
  if (!engine::IsAlive(rt)) {
    XLog::LogError("SaveRenderTextureToPNG: no render texture | ", filePath);
    return false;
  }
  const int w = cutCenterWidth > 0 ? cutCenterWidth : rt->width();
  const int h = cutCenterHeight > 0 ? cutCenterHeight : rt->height();
  auto tex = engine::Texture2D::Create(w, h, texFormat, false);
  engine::RenderTexture* previous = engine::RenderTexture::active();
  // ReadPixels reads from the active render target, so `rt` is made active for the copy and the
  // earlier one is put back afterwards.
  engine::RenderTexture::set_active(rt);
  // The cut is centred across the width: a target 1920 wide with a cut of 1080 starts at (1920 -
  // 1080) / 2 = 420.
  const int x = cutCenterWidth > 0 ? (rt->width() - cutCenterWidth) / 2 : 0;
  const int y = cutCenterHeight > 0 ? bottomCanvasHeight : 0;
  tex->ReadPixels(engine::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                               static_cast<float>(h)),
                  0, 0);
  tex->Apply();
  engine::RenderTexture::set_active(previous);
  const std::vector<uint8_t> png = tex->EncodeToPNG();
  // `png` holds its own bytes, so the temporary texture can go before the write, whatever its
  // outcome.
  engine::DestroyImmediate(tex.get());
  if (png.empty()) return false;
  return FileWriteBytes(filePath, png);
}
