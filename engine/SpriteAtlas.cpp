/*
 * Looks sprites up by name in a linear scan, where the first match wins, and returns copies so
 * that rebinding one leaves the atlas's own sprite unchanged.
 */
#include "engine/SpriteAtlas.h"

namespace engine {

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  for (const auto& s : mSprites)
    if (s->name() == name) return s->Copy(s->name() + "(Clone)");
  return nullptr;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const {
  std::vector<std::shared_ptr<Sprite>> out;
  out.reserve(mSprites.size());
  for (const auto& s : mSprites) out.push_back(s->Copy(s->name() + "(Clone)"));
  return out;
}

}  // namespace engine
