#pragma once
// XUIHoleImage: an image that draws only outside the stencil masks enclosing it (the masks cut
// holes into it): below a mask depth d > 0, unless a running mask sits on its own object, it
// draws through a stencil variant of its material with reference (1 << d) − 1, keep, not equal,
// all colours, read mask (1 << d) − 1, write mask 0.

#include <memory>

#include "engine/ui/Image.h"

class XUIHoleImage : public engine::Image {
 public:
  std::shared_ptr<engine::Material> GetModifiedMaterial(const std::shared_ptr<engine::Material>& baseMaterial) override;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};
