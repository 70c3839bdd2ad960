/*
 * Connects late-bound sprites with atlases that arrive later, through one static State.
 * LateBoundSprite hands out a sprite and notes its tag if no atlas is bound; RaisePendingRequests
 * turns noted tags into events; a handler passes its atlas to the callback, which calls Bind to
 * fill the waiting sprites. Atlases and sprites are held weakly, so their lifetime belongs to
 * whoever uses them.
 */
#include "engine/SpriteAtlasManager.h"

#include <algorithm>
#include <map>

#include "engine/ui/Image.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

namespace engine {
namespace {

struct State {
  Event<const std::string&, const SpriteAtlasManager::AtlasAction&> requested;
  std::vector<SpriteAtlasManager::Request> requests;
  // tag -> the atlas bound to it (weakly: an unloaded atlas unbinds its tag)
  std::map<std::string, std::weak_ptr<SpriteAtlas>, std::less<>> bound;
  // (tag, sprite name) -> the late-bound sprite
  std::map<std::pair<std::string, std::string>, std::weak_ptr<Sprite>> sprites;
  std::vector<std::string> pending;
};

State& S() {
  static State s;
  return s;
}

std::shared_ptr<SpriteAtlas> BoundAtlas(std::string_view tag) {
  auto& bound = S().bound;
  // The map's std::less<> allows a lookup by string_view without building a string.
  auto it = bound.find(tag);
  if (it == bound.end()) return nullptr;
  auto atlas = it->second.lock();
  if (!atlas || atlas->IsDestroyed()) {
    // An entry whose atlas has gone is dropped here, on lookup, so the tag counts as unbound and
    // can be requested again.
    bound.erase(it);
    return nullptr;
  }
  return atlas;
}

void BindSprite(Sprite& sprite, const SpriteAtlas& atlas) {
  for (const auto& packed : atlas.packedSprites())
    if (packed && packed->name() == sprite.name()) {
      sprite.BindFrom(*packed);
      return;
    }
  // The sprite is left as it was, so one that had no texture still has none.
  Debug::LogWarning("Sprite '" + sprite.name() + "' is not in the atlas '" + atlas.tag() + "'");
}

}  // namespace

Event<const std::string&, const SpriteAtlasManager::AtlasAction&>& SpriteAtlasManager::atlasRequested() {
  return S().requested;
}

const std::vector<SpriteAtlasManager::Request>& SpriteAtlasManager::requests() { return S().requests; }

bool SpriteAtlasManager::IsBound(std::string_view tag) { return BoundAtlas(tag) != nullptr; }

std::shared_ptr<Sprite> SpriteAtlasManager::LateBoundSprite(const std::string& tag, const std::string& name) {
  ENGINE_ASSERT_MAIN_THREAD();
  // Makes an empty slot for a new pair; an expired or destroyed sprite is replaced in the same
  // slot.
  auto& slot = S().sprites[{tag, name}];
  auto sprite = slot.lock();
  if (!sprite || sprite->IsDestroyed()) {
    sprite = Sprite::CreateLateBound(name, tag);
    slot = sprite;
  }
  if (auto atlas = BoundAtlas(tag)) {
    // A sprite that already has a live texture is not bound again.
    if (!sprite->texture()) BindSprite(*sprite, *atlas);
  } else if (std::find(S().pending.begin(), S().pending.end(), tag) == S().pending.end()) {
    // Noted once, however many sprites ask for the tag before the next raise.
    S().pending.push_back(tag);
  }
  return sprite;
}

void SpriteAtlasManager::RaisePendingRequests() {
  ENGINE_ASSERT_MAIN_THREAD();
  // Handlers load bundles, which may make more templates and note more tags.
  while (!S().pending.empty()) {
    // Copied and removed before the handlers run, because they may add to the list, which can move
    // its elements.
    const std::string tag = S().pending.front();
    S().pending.erase(S().pending.begin());
    // An earlier handler may have bound this tag already. A tag that no handler binds is not
    // retried until LateBoundSprite notes it again.
    if (IsBound(tag)) continue;
    S().requests.push_back({tag, Time::frameCount()});
    const AtlasAction action = [](const std::shared_ptr<SpriteAtlas>& atlas) { Bind(atlas); };
    S().requested.InvokeAll(tag, action);
  }
}

void SpriteAtlasManager::Bind(const std::shared_ptr<SpriteAtlas>& atlas) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!atlas || atlas->IsDestroyed()) return;
  // Replaces an earlier atlas of the same tag; the loop then rebinds its live sprites, even those
  // that already have a texture.
  S().bound[atlas->tag()] = atlas;
  for (auto it = S().sprites.begin(); it != S().sprites.end();) {
    auto sprite = it->second.lock();
    if (!sprite || sprite->IsDestroyed()) {
      // erase returns the next entry, so the loop must not advance again.
      it = S().sprites.erase(it);
      continue;
    }
    if (it->first.first == atlas->tag()) BindSprite(*sprite, *atlas);
    ++it;
  }
  // Comes after the loop so that the images find their sprites' textures filled in.
  Image::RefreshTrackedImages();
}

void SpriteAtlasManager::Reset() {
  // Replaces the event as well, so handlers must subscribe again after a reset.
  S() = State{};
  Image::TrackedTexturelessImages().clear();
}

}  // namespace engine
