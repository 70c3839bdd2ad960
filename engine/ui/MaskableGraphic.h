#pragma once
// A graphic that stencil masks and rectangle masks act on. Its stencil depth is the number of
// running stencil masks above it up to its root sort-override canvas (0 when it is not
// maskable); with a depth above 0, unless it is the graphic of a mask itself, it draws through
// a stencil variant of its material: reference (1 << depth) − 1, keep, equal, all colours,
// read mask (1 << depth) − 1, write mask 0, so it shows only inside the masks. The nearest
// rectangle mask above it gives its clip rectangle and culls it when it lies wholly outside.

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/UIInterfaces.h"

namespace engine {

class RectMask2D;

class MaskableGraphic : public Graphic, public IMaterialModifier, public IClippable, public IMaskable {
 public:
  ~MaskableGraphic() override;

  bool maskable() const { return mMaskable; }
  void set_maskable(bool on);
  // Set by a stencil mask on the same object.
  bool isMaskingGraphic() const { return mIsMaskingGraphic; }
  void set_isMaskingGraphic(bool on);
  int stencilValue() const { return mStencilValue; }
  // The rectangle mask that clips it, or null.
  RectMask2D* clipParent() const { return mParentMask; }

  std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& baseMaterial) override;
  void RecalculateClipping() override { UpdateClipParent(); }
  void SetClipRect(const Rect& clipRect, bool validRect) override;
  void Cull(const Rect& clipRect, bool validRect) override;
  void RecalculateMasking() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnCanvasHierarchyChanged() override;

  // The stencil depth, computed again when marked.
  int StencilDepthNow();
  bool mShouldRecalculateStencil = true;
  std::shared_ptr<Material> mMaskMaterial;

 private:
  void UpdateClipParent();

  bool mMaskable = true;
  bool mIsMaskingGraphic = false;
  int mStencilValue = 0;
  RectMask2D* mParentMask = nullptr;
};

}  // namespace engine
