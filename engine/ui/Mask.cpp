/*
 * Makes the graphic on its object write a stencil shape for nested masking, and limits raycasts to
 * its rectangle. Enabling and disabling mark the graphic's material dirty, switch its masking flag
 * and announce the stencil change; GetModifiedMaterial then derives the stencil material from the
 * nesting depth. mMaskMaterial holds the current StencilMaterial registration, given back on
 * replacement, disabling or destruction.
 */
#include "engine/ui/Mask.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransformUtility.h"
#include "engine/ui/MaskUtilities.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/StencilMaterial.h"

namespace engine {

Mask::~Mask() { StencilMaterial::Remove(mMaskMaterial); }

void Mask::Awake() { RectTransform::Require(gameObject()); }

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }

void Mask::set_showMaskGraphic(bool on) {
  if (mShowMaskGraphic == on) return;
  mShowMaskGraphic = on;
  if (Graphic* g = graphic()) g->SetMaterialDirty();
}

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) {
  // A mask that is not running rejects no point.
  if (!isActiveAndEnabled()) return true;
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

std::shared_ptr<Material> Mask::GetModifiedMaterial(const std::shared_ptr<Material>& baseMaterial) {
  if (!MaskEnabled()) return baseMaterial;
  const GameObject* root = MaskUtilities::FindRootSortOverrideCanvas(gameObject());
  const int stencilDepth = MaskUtilities::GetStencilDepth(gameObject(), root);
  // Each nesting level takes one bit of an eight-bit stencil, so depths 0 to 7 fit.
  if (stencilDepth >= 8) {
    Debug::LogWarning("Attempting to use a stencil mask with depth > 8");
    return baseMaterial;
  }
  // At depth 2 the bit is 4, so bit - 1 is 3 and bit | (bit - 1) is 7: the mask draws only where
  // both outer masks have set their bits, and writes 7 there. The outermost mask has nothing to
  // test and writes 1 everywhere it draws.
  const int bit = 1 << stencilDepth;
  // With no colour channels written, the graphic is invisible but still marks the stencil.
  const ColorWriteMask colors = mShowMaskGraphic ? ColorWriteMask::All : ColorWriteMask::None;
  std::shared_ptr<Material> maskMaterial =
      bit == 1 ? StencilMaterial::Add(baseMaterial, 1, StencilOp::Replace, CompareFunction::Always, colors)
               : StencilMaterial::Add(baseMaterial, bit | (bit - 1), StencilOp::Replace, CompareFunction::Equal, colors,
                                      bit - 1, bit | (bit - 1));
  // The old material is given back only after the new one is added, so an entry used by both stays
  // registered throughout.
  StencilMaterial::Remove(mMaskMaterial);
  mMaskMaterial = maskMaterial;
  return mMaskMaterial;
}

void Mask::OnEnable() {
  if (Graphic* g = graphic()) {
    g->SetMaterialDirty();
    if (auto* mg = dynamic_cast<MaskableGraphic*>(g)) mg->set_isMaskingGraphic(true);
  }
  MaskUtilities::NotifyStencilStateChanged(this);
}

void Mask::OnDisable() {
  if (Graphic* g = graphic()) {
    g->SetMaterialDirty();
    if (auto* mg = dynamic_cast<MaskableGraphic*>(g)) mg->set_isMaskingGraphic(false);
  }
  StencilMaterial::Remove(mMaskMaterial);
  // Cleared so that the destructor does not give the same material back a second time.
  mMaskMaterial.reset();
  MaskUtilities::NotifyStencilStateChanged(this);
}

// The mask material is not copied, since both masks would then give back one registration; the
// clone obtains its own in GetModifiedMaterial.
std::shared_ptr<Component> Mask::Clone() const {
  auto c = std::make_shared<Mask>();
  c->mShowMaskGraphic = mShowMaskGraphic;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
