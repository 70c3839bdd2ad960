#pragma once
// The UI raw image: shows a texture as it is (no sprite, no atlas).

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Texture.h"

namespace engine {

class RawImage : public Behaviour {
 public:
  Texture* texture() const { return mTexture && !mTexture->IsDestroyed() ? mTexture.get() : nullptr; }
  void set_texture(std::shared_ptr<Texture> texture) { mTexture = std::move(texture); }

 protected:
  std::shared_ptr<Component> Clone() const override {
    auto c = std::make_shared<RawImage>();
    c->mTexture = mTexture;
    c->set_enabled(enabled());
    return c;
  }

 private:
  std::shared_ptr<Texture> mTexture;
};

}  // namespace engine
