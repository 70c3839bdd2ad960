/*
 * Runs a looping clip timer, derives the frame index from it and counts a draw when that index
 * changes. Update feeds it the frame's time, while OnDisable feeds it zero after clearing the
 * previous index, which forces one more draw.
 */
#include "foundation/XSLGModelMeta.h"

#include <cmath>

#include "engine/Time.h"

void XSLGModelMeta::Update() { UpdateAnim(engine::Time::deltaTime()); }

void XSLGModelMeta::OnDisable() {
  mPreFrameIndex = -1;
  UpdateAnim(0);
}

void XSLGModelMeta::UpdateAnim(float deltaTime) {
  ++mUpdateCount;
  const int32_t frames = frameCount < 1 ? 1 : frameCount;
  const float clipLength = frameRate > 0 ? static_cast<float>(frames) / frameRate : 0.0f;
  mLoopTime += deltaTime;
  // The remainder keeps the surplus time: with 30 frames at 30 per second, 1.03 s becomes 0.03 s,
  // which is frame 0.
  if (clipLength > 0 && mLoopTime >= clipLength) mLoopTime = std::fmod(mLoopTime, clipLength);
  int32_t frame = frameRate > 0 ? static_cast<int32_t>(mLoopTime * frameRate) : 0;
  // Rounding in the product can reach the frame count, so the index is held at the last frame.
  if (frame >= frames || frame < 0) frame = frames - 1;
  mFrameIndex = frame;
  if (mFrameIndex != mPreFrameIndex) {
    ++mDrawCount;
    mPreFrameIndex = mFrameIndex;
  }
}

engine::MaterialPropertyBlock& XSLGModelMeta::bakerMatBlock() {
  if (!mBakerMatBlock) mBakerMatBlock = std::make_unique<engine::MaterialPropertyBlock>();
  return *mBakerMatBlock;
}

void XSLGModelMeta::UpdateRenderMatBlock() {
  engine::MaterialPropertyBlock& block = bakerMatBlock();
  for (const auto& r : modelMeshRenderList)
    if (engine::MeshRenderer* renderer = r.Get()) renderer->SetPropertyBlock(block);
}

// The copy gets its own property block, and its counters and previous index start fresh.
std::shared_ptr<engine::Component> XSLGModelMeta::Clone() const {
  auto c = std::make_shared<XSLGModelMeta>();
  c->frameCount = frameCount;
  c->frameRate = frameRate;
  c->mLoopTime = mLoopTime;
  c->mFrameIndex = mFrameIndex;
  c->shadowColor = shadowColor;
  c->shadowLightDir = shadowLightDir;
  c->shadowFadeOut = shadowFadeOut;
  if (mBakerMatBlock) c->mBakerMatBlock = std::make_unique<engine::MaterialPropertyBlock>(*mBakerMatBlock);
  c->set_enabled(enabled());
  return c;
}
