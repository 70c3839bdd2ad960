#pragma once
// XUIHpFillExt: drives a health-bar fill shader on a mesh through a property block of its own,
// so bars sharing one material keep their own colour, fill and direction.

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/ShaderProperties.h"

class XUIHpFillExt : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::MeshRenderer> render;

  engine::Color imgColor() const { return _imgColor; }
  void set_imgColor(engine::Color c);
  float fill() const { return _fill; }
  void set_fill(float f);
  bool horizontal() const { return _horizontal; }
  void set_horizontal(bool h);

  const engine::MaterialPropertyBlock* propertyBlock() const { return _bakerMatBlock.get(); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Apply();

  engine::Color _imgColor = engine::Color::white();
  float _fill = 0;
  bool _horizontal = false;
  std::unique_ptr<engine::MaterialPropertyBlock> _bakerMatBlock;
};
