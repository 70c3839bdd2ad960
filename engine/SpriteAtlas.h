#pragma once
// A sprite atlas: sprites packed into one texture, found by their names. Like the engine's, it
// hands out copies: GetSprite gives a new sprite named "<name>(Clone)" on each call.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Sprite.h"

namespace engine {

class SpriteAtlas : public Object {
 public:
  SpriteAtlas(std::string name, std::string tag, std::vector<std::shared_ptr<Sprite>> sprites)
      : Object(std::move(name)), mTag(std::move(tag)), mSprites(std::move(sprites)) {}

  // The tag that late-binding requests name the atlas by.
  const std::string& tag() const { return mTag; }
  int spriteCount() const { return static_cast<int>(mSprites.size()); }
  // A copy of the sprite of that name (exact), or null.
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
  // Copies of every sprite, in the atlas's order.
  std::vector<std::shared_ptr<Sprite>> GetSprites() const;
  // The atlas's own sprites (not copies), for the engine's binding.
  const std::vector<std::shared_ptr<Sprite>>& packedSprites() const { return mSprites; }

 private:
  std::string mTag;
  std::vector<std::shared_ptr<Sprite>> mSprites;
};

}  // namespace engine
