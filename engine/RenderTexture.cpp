#include "engine/RenderTexture.h"

#include <string>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace engine {
namespace {

Ref<RenderTexture>& Active() {
  static Ref<RenderTexture> active;
  return active;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : mDepth(depth), mFormat(format) {
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
    Debug::LogError("RenderTexture: invalid size " + std::to_string(width) + "x" + std::to_string(height));
    width = height = 1;
  }
  mWidth = width;
  mHeight = height;
  mPixels.assign(static_cast<std::size_t>(width) * height, Color32(0, 0, 0, 0));
}

RenderTexture::~RenderTexture() = default;

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth,
                                                     RenderTextureFormat format) {
  auto rt = std::make_shared<RenderTexture>(width, height, depth, format);
  rt->Create();
  return rt;
}

bool RenderTexture::Create() {
  mCreated = !IsDestroyed();
  return mCreated;
}

void RenderTexture::Release() { mCreated = false; }

RenderTexture* RenderTexture::active() { return Active().Get(); }

void RenderTexture::set_active(RenderTexture* target) {
  ENGINE_ASSERT_MAIN_THREAD();
  Active() = Ref<RenderTexture>(target);
}

Color32 RenderTexture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return Color32(0, 0, 0, 0);
  return mPixels[static_cast<std::size_t>(y) * mWidth + x];
}

void RenderTexture::SetPixel(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  mPixels[static_cast<std::size_t>(y) * mWidth + x] = color;
}

void RenderTexture::Fill(Color32 color) { mPixels.assign(mPixels.size(), color); }

void RenderTexture::DestroyObject() {
  mCreated = false;
  Object::DestroyObject();
}

}  // namespace engine
