/*
 * Builds sprites, copies them and works out their texture coordinates and world size. Create
 * checks its input and returns a finished sprite, while CreateLateBound returns one without a
 * texture that BindFrom fills in later.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                       Vector2 pivot, float pixelsPerUnit, Vector4 border) {
  if (!texture || texture->IsDestroyed()) {
    Debug::LogError("Sprite.Create: the texture is missing");
    return nullptr;
  }
  // The size test is written as a negated "above 0" so that a NaN width or height fails it too;
  // the pixelsPerUnit test below does the same.
  if (!(rect.width > 0 && rect.height > 0) || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height())) {
    Debug::LogError("Could not create sprite: the rectangle lies outside the texture '" + texture->name() +
                    "'");
    return nullptr;
  }
  if (!(pixelsPerUnit > 0)) {
    Debug::LogError("Could not create sprite: pixelsPerUnit must be above 0");
    return nullptr;
  }
  // make_shared needs a public constructor; the private Key argument marks it as meant for
  // Sprite's own functions.
  auto sprite = std::make_shared<Sprite>(Key{}, texture, rect, pivot, pixelsPerUnit, border);
  sprite->set_name(texture->name());
  return sprite;
}

Sprite::Sprite(Key, std::shared_ptr<Texture2D> texture, const Rect& rect, Vector2 pivot, float pixelsPerUnit,
               Vector4 border)
    : mTexture(std::move(texture)),
      mRect(rect),
      mPivot(pivot),
      mPixelsPerUnit(pixelsPerUnit),
      mBorder(border) {}

// The late atlas tag is not carried over, so a copy of a late-bound sprite reports an empty tag.
std::shared_ptr<Sprite> Sprite::Copy(std::string name) const {
  auto copy = std::make_shared<Sprite>(Key{}, mTexture, mRect, mPivot, mPixelsPerUnit, mBorder);
  copy->set_name(std::move(name));
  copy->mPacked = mPacked;
  copy->mPackingMode = mPackingMode;
  copy->mTextureRect = mTextureRect;
  return copy;
}

// Uses the packed rectangle when there is one. A rectangle from x = 64 to 128 in a texture 256
// wide gives 0.25 and 0.5. Without a live texture the result is a default Vector4.
Vector4 Sprite::outerUV() const {
  const Rect r = textureRect();
  const Texture2D* tex = texture();
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return {};
  const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
  return {r.xMin() / w, r.yMin() / h, r.xMax() / w, r.yMax() / h};
}

// Skips Create's checks, as there is no texture yet. The pivot and the 100 pixels per unit are
// placeholders that keep bounds() from dividing by zero until BindFrom replaces them.
std::shared_ptr<Sprite> Sprite::CreateLateBound(std::string name, std::string atlasTag) {
  auto sprite = std::make_shared<Sprite>(Key{}, nullptr, Rect{}, Vector2(0.5f, 0.5f), 100.0f, Vector4{});
  sprite->set_name(std::move(name));
  sprite->mLateAtlasTag = std::move(atlasTag);
  return sprite;
}

// The name and the late atlas tag stay as they are, so the sprite can be matched by name again on
// a later bind.
void Sprite::BindFrom(const Sprite& from) {
  mTexture = from.mTexture;
  mRect = from.mRect;
  mPivot = from.mPivot;
  mPixelsPerUnit = from.mPixelsPerUnit;
  mBorder = from.mBorder;
  mPacked = from.mPacked;
  mPackingMode = from.mPackingMode;
  mTextureRect = from.mTextureRect;
}

// Placed relative to the pivot: 200 by 100 pixels at 100 per unit is 2 by 1, and a pivot of (0,0)
// puts the centre at (1, 0.5).
Bounds Sprite::bounds() const {
  const Vector2 size = mRect.size() / mPixelsPerUnit;
  const Vector2 centre = (Vector2(0.5f, 0.5f) - mPivot);
  return Bounds(Vector3(centre.x * size.x, centre.y * size.y, 0), Vector3(size.x, size.y, 0));
}

}  // namespace engine
