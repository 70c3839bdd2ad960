/*
 * Keeps a model's optional property block: created on demand, duplicated for a copy, and cleared
 * before it is freed.
 */
#include "foundation/XMapModelBase.h"

engine::MaterialPropertyBlock& XMapModelBase::MakeBakerMatBlock() {
  mBakerMatBlock = std::make_unique<engine::MaterialPropertyBlock>();
  return *mBakerMatBlock;
}

void XMapModelBase::CopyModelBase(XMapModelBase& to) const {
  to.shadowColor = shadowColor;
  to.shadowLightDir = shadowLightDir;
  to.shadowFadeOut = shadowFadeOut;
  // Duplicated by value, so the two models share no block; null stays null.
  to.mBakerMatBlock = mBakerMatBlock ? std::make_unique<engine::MaterialPropertyBlock>(*mBakerMatBlock) : nullptr;
}

void XMapModelBase::DropBakerMatBlock() {
  if (mBakerMatBlock) mBakerMatBlock->Clear();
  mBakerMatBlock.reset();
}
