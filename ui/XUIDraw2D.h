#pragma once
// XUIDraw2D: a radial chart. One corner per value, clockwise from the top (the last one at the
// top), each at value / Max of the rectangle's half width from the centre, in both axes; the
// polygon is a fan of triangles around the centre. Fewer than three values draw three corners
// at the centre. With Max 0 every corner sits at the centre too (no division by zero); a
// negative Max mirrors the chart through the centre.

#include <memory>
#include <optional>
#include <vector>

#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/ui/MaskableGraphic.h"

class XUIDraw2D : public engine::MaskableGraphic {
 public:
  std::optional<std::vector<float>> arr;
  float Max = 0;
  std::shared_ptr<engine::Sprite> activeSprite;
  std::shared_ptr<engine::Texture> texture;

  void SetMax(float max);
  void SetArr(std::optional<std::vector<float>> values);
  // The sprite's texture when a sprite is set, else the texture.
  engine::Texture* mainTexture() const override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;
};
