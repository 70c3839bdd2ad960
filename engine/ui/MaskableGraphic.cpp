/*
 * Keeps a graphic in step with the masks above it in two separate ways. The stencil side is lazy:
 * events set a flag and mark the material dirty, and the depth is computed when the modified
 * material is next asked for. The rectangle side is immediate: UpdateClipParent finds the mask,
 * leaves the old one and registers with the new, which later pushes the clip rectangle and culling
 * back.
 */
#include "engine/ui/MaskableGraphic.h"

#include "engine/GameObject.h"
#include "engine/ui/MaskUtilities.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/StencilMaterial.h"

namespace engine {

MaskableGraphic::~MaskableGraphic() {
  // The mask holds a plain pointer to this graphic, so it must drop it before the graphic is gone.
  if (mParentMask) mParentMask->RemoveClippable(this);
  StencilMaterial::Remove(mMaskMaterial);
}

void MaskableGraphic::set_maskable(bool on) {
  if (mMaskable == on) return;
  mMaskable = on;
  mShouldRecalculateStencil = true;
  SetMaterialDirty();
  UpdateClipParent();
}

void MaskableGraphic::set_isMaskingGraphic(bool on) {
  if (mIsMaskingGraphic == on) return;
  mIsMaskingGraphic = on;
  SetMaterialDirty();
}

int MaskableGraphic::StencilDepthNow() {
  if (mShouldRecalculateStencil) {
    const GameObject* root = MaskUtilities::FindRootSortOverrideCanvas(gameObject());
    mStencilValue = mMaskable ? MaskUtilities::GetStencilDepth(gameObject(), root) : 0;
    mShouldRecalculateStencil = false;
  }
  return mStencilValue;
}

std::shared_ptr<Material> MaskableGraphic::GetModifiedMaterial(const std::shared_ptr<Material>& baseMaterial) {
  std::shared_ptr<Material> toUse = baseMaterial;
  const int depth = StencilDepthNow();
  if (depth > 0 && !mIsMaskingGraphic) {
    // One bit per enclosing mask: depth 1 gives 1 and depth 2 gives 3, so a pixel passes only
    // where both masks wrote their bits.
    const int value = (1 << depth) - 1;
    auto maskMat = StencilMaterial::Add(toUse, value, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All,
                                        value, 0);
    // Given back only after Add, so the old variant is still held while the new one is fetched.
    StencilMaterial::Remove(mMaskMaterial);
    mMaskMaterial = maskMat;
    toUse = mMaskMaterial;
  }
  return toUse;
}

void MaskableGraphic::SetClipRect(const Rect& clipRect, bool validRect) {
  if (validRect) {
    EnableRectClipping(clipRect);
  } else {
    DisableRectClipping();
  }
}

void MaskableGraphic::Cull(const Rect& clipRect, bool validRect) {
  // An invalid rectangle means that the masks have no common area, so nothing could show.
  const bool cull = !validRect || !clipRect.Overlaps(canvasRect());
  if (cull != this->cull()) {
    SetCull(cull);
    if (!cull) SetVerticesDirty();
  }
}

void MaskableGraphic::RecalculateMasking() {
  StencilMaterial::Remove(mMaskMaterial);
  mMaskMaterial.reset();
  mShouldRecalculateStencil = true;
  SetMaterialDirty();
}

void MaskableGraphic::UpdateClipParent() {
  // A graphic that is inactive or not maskable gets null here, which makes it leave its mask
  // below.
  RectMask2D* newParent = mMaskable && IsActive() ? MaskUtilities::GetRectMaskForClippable(gameObject()) : nullptr;
  if (mParentMask && newParent != mParentMask) {
    mParentMask->RemoveClippable(this);
    // The old mask's culling and clipping are undone, or they would stay on a graphic that no
    // longer has a mask. Adding to the same mask again is harmless, since AddClippable ignores
    // duplicates.
    SetCull(false);
    DisableRectClipping();
  }
  if (newParent) newParent->AddClippable(this);
  mParentMask = newParent;
}

void MaskableGraphic::OnEnable() {
  Graphic::OnEnable();
  mShouldRecalculateStencil = true;
  UpdateClipParent();
  SetMaterialDirty();
  if (mIsMaskingGraphic) MaskUtilities::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnDisable() {
  Graphic::OnDisable();
  mShouldRecalculateStencil = true;
  SetMaterialDirty();
  UpdateClipParent();
  StencilMaterial::Remove(mMaskMaterial);
  mMaskMaterial.reset();
  if (mIsMaskingGraphic) MaskUtilities::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnTransformParentChanged() {
  Graphic::OnTransformParentChanged();
  mShouldRecalculateStencil = true;
  UpdateClipParent();
  SetMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged() {
  Graphic::OnCanvasHierarchyChanged();
  mShouldRecalculateStencil = true;
  UpdateClipParent();
  SetMaterialDirty();
}

}  // namespace engine
