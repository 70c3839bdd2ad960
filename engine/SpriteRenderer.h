#pragma once
// The renderer of a sprite in the world: the sprite, a tint, and how it fills its size (simple:
// the sprite's own size; sliced: nine-sliced by its border; tiled: repeated).

#include <memory>

#include "engine/Color.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"

namespace engine {

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer : public Renderer {
 public:
  Sprite* sprite() const { return mSprite && !mSprite->IsDestroyed() ? mSprite.get() : nullptr; }
  const std::shared_ptr<Sprite>& spriteShared() const { return mSprite; }
  // In the simple mode the size follows the sprite.
  void set_sprite(std::shared_ptr<Sprite> sprite);
  Color color() const { return mColor; }
  void set_color(Color c) { mColor = c; }
  SpriteDrawMode drawMode() const { return mDrawMode; }
  void set_drawMode(SpriteDrawMode mode) { mDrawMode = mode; }
  // The drawn size in world units.
  Vector2 size() const { return mSize; }
  void set_size(Vector2 size) { mSize = size; }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<Sprite> mSprite;
  Color mColor = Color::white();
  SpriteDrawMode mDrawMode = SpriteDrawMode::Simple;
  Vector2 mSize;
};

}  // namespace engine
