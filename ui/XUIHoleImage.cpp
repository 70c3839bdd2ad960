/*
 * Chooses between the plain material and a stencil variant held in mMaskMaterial.
 */
#include "ui/XUIHoleImage.h"

#include "engine/ui/Mask.h"
#include "engine/ui/StencilMaterial.h"

std::shared_ptr<engine::Material> XUIHoleImage::GetModifiedMaterial(const std::shared_ptr<engine::Material>& baseMaterial) {
  const int depth = StencilDepthNow();
  const engine::Mask* own = GetComponent<engine::Mask>();
  if (depth <= 0 || (own && own->IsActive())) return baseMaterial;
  // Depth 2 gives 3, binary 11: pixels inside both masks are left out, while those inside only the
  // outer one are drawn.
  const int value = (1 << depth) - 1;
  auto mat = engine::StencilMaterial::Add(baseMaterial, value, engine::StencilOp::Keep, engine::CompareFunction::NotEqual,
                                          engine::ColorWriteMask::All, value, 0);
  // The old variant goes only after the new one is added, so one that is used again stays held.
  engine::StencilMaterial::Remove(mMaskMaterial);
  mMaskMaterial = mat;
  return mMaskMaterial;
}

std::shared_ptr<engine::Component> XUIHoleImage::Clone() const {
  auto c = std::make_shared<XUIHoleImage>();
  CopyImageState(*c);
  return c;
}
