#include "engine/ui/Canvas.h"

#include <memory>

namespace engine {

Material* Canvas::GetDefaultCanvasMaterial() {
  static std::shared_ptr<Material> material;
  if (!material || material->IsDestroyed()) {
    material = Material::Create("UI/Default");
    material->set_name("Default UI Material");
    material->set_hideFlags(HideFlags::HideAndDontSave);
  }
  return material.get();
}

}  // namespace engine
