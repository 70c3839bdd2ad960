#pragma once
// A stencil mask: the graphic on its object writes the stencil, and the maskable graphics below
// it draw only where it did. Its own graphic draws through a stencil variant of its material:
// at stencil depth 0 (no running mask above it up to its root sort-override canvas) reference
// 1, replace, always; at depth d the bit 1 << d with the bits below it, replace, equal, read mask
// (1 << d) − 1, write mask (1 << d) | ((1 << d) − 1); colours are written only with
// showMaskGraphic. At depth 8 or more it warns and leaves the material as it is. As a
// raycast-location filter it lets through only points inside its rectangle.

#include <memory>

#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIInterfaces.h"

namespace engine {

class Graphic;

class Mask : public UIBehaviour, public ICanvasRaycastFilter, public IMaterialModifier {
 public:
  ~Mask() override;

  bool showMaskGraphic() const { return mShowMaskGraphic; }
  void set_showMaskGraphic(bool on);
  // The graphic on its object, or null.
  Graphic* graphic() const;
  // Running and with a graphic.
  bool MaskEnabled() const { return IsActive() && graphic() != nullptr; }

  bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
  std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& baseMaterial) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Awake() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  bool mShowMaskGraphic = true;
  std::shared_ptr<Material> mMaskMaterial;
};

}  // namespace engine
