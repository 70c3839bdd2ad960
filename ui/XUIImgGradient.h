#pragma once
// XUIImgGradient: gives the image beside it the UI root's shared "UI_gradient" material and keeps
// the authored gradient values in a property block of its own.

#include <memory>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ShaderProperties.h"
#include "engine/Vector.h"
#include "engine/ui/Image.h"

class XUIImgGradient : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Image> uiImage;
  engine::Color gradientColor = engine::Color::white();
  float gradientRange = 0;
  float gradientFactor = 1;
  engine::Vector4 gradientOffset;

  const engine::MaterialPropertyBlock* propertyBlock() const { return _matBlock.get(); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Material> _gradientMat;
  std::unique_ptr<engine::MaterialPropertyBlock> _matBlock;
};
