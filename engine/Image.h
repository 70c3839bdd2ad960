/*
 * Holds a colour and a shared sprite, and reads as having no sprite once that sprite is destroyed,
 * though the pointer is kept.
 */
#pragma once
// The UI image: a colour and a sprite.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Sprite.h"

namespace engine {

class Image : public Behaviour {
 public:
  Color color() const { return mColor; }
  void set_color(Color c) { mColor = c; }
  Sprite* sprite() const { return mSprite && !mSprite->IsDestroyed() ? mSprite.get() : nullptr; }
  void set_sprite(std::shared_ptr<Sprite> s) { mSprite = std::move(s); }

 protected:
  std::shared_ptr<Component> Clone() const override {
    auto c = std::make_shared<Image>();
    c->mColor = mColor;
    // The copy shares the sprite with the source instead of duplicating it.
    c->mSprite = mSprite;
    c->set_enabled(enabled());
    return c;
  }

 private:
  Color mColor = Color::white();
  std::shared_ptr<Sprite> mSprite;
};

}  // namespace engine
