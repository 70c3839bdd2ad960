#pragma once
// The UI raw image: a maskable graphic that shows a texture as it is (no sprite, no atlas), the
// part uvRect of it over its rectangle; without a texture it draws its colour with the white
// texture.

#include <memory>

#include "engine/Geometry.h"
#include "engine/Texture.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

class RawImage : public MaskableGraphic {
 public:
  Texture* texture() const { return mTexture && !mTexture->IsDestroyed() ? mTexture.get() : nullptr; }
  const std::shared_ptr<Texture>& sharedTexture() const { return mTexture; }
  void set_texture(std::shared_ptr<Texture> texture);
  Rect uvRect() const { return mUVRect; }
  void set_uvRect(const Rect& r);

  Texture* mainTexture() const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<Texture> mTexture;
  Rect mUVRect{0, 0, 1, 1};
};

}  // namespace engine
