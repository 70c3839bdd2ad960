/*
 * Keeps a sprite renderer's size in step with its sprite, and clones the renderer with the sprite
 * shared.
 */
#include "engine/SpriteRenderer.h"

namespace engine {

void SpriteRenderer::set_sprite(std::shared_ptr<Sprite> sprite) {
  mSprite = std::move(sprite);
  // In the other modes the size from set_size stays; a null sprite leaves the last size.
  if (mDrawMode == SpriteDrawMode::Simple && mSprite) {
    const Vector3 s = mSprite->bounds().size();
    mSize = {s.x, s.y};
  }
}

std::shared_ptr<Component> SpriteRenderer::Clone() const {
  auto c = std::make_shared<SpriteRenderer>();
  CopyRendererState(*c);
  c->mSprite = mSprite;
  c->mColor = mColor;
  c->mDrawMode = mDrawMode;
  c->mSize = mSize;
  return c;
}

}  // namespace engine
