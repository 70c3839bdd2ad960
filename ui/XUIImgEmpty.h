#pragma once
// XUIImgEmpty: an invisible hit target. The graphic raycaster hits it where its rectangle is,
// while it draws nothing (an empty mesh) and never asks for a mesh or material rebuild.

#include <memory>

#include "engine/ui/Graphic.h"

class XUIImgEmpty : public engine::Graphic {
 public:
  void SetVerticesDirty() override {}
  void SetMaterialDirty() override {}

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<XUIImgEmpty>();
    CopyGraphicState(*c);
    return c;
  }
};
