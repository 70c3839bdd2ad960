#pragma once
// A sprite: a rectangle of a texture with a pivot, a border (the nine-slice edges, left, bottom,
// right, top in pixels) and a size in world units.

#include <memory>
#include <string>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"
#include "engine/Vector.h"

namespace engine {

// How an atlas packed a sprite: its polygon (tight) or its whole rectangle.
enum class SpritePackingMode { Tight = 0, Rectangle = 1 };

class Sprite : public Object {
  struct Key {};

 public:
  // rect in pixels of the texture, pivot normalised (0..1 across the rectangle). Null with an
  // error when the texture is absent, the rectangle leaves it or pixelsPerUnit is not above 0.
  static std::shared_ptr<Sprite> Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                        Vector4 border = {});
  Sprite(Key, std::shared_ptr<Texture2D> texture, const Rect& rect, Vector2 pivot, float pixelsPerUnit,
         Vector4 border);
  // A new sprite over the same texture rectangle, named as given.
  std::shared_ptr<Sprite> Copy(std::string name) const;

  // A sprite of a late-bound atlas: named, without a texture until the atlas of that tag is bound
  // (SpriteAtlasManager), which fills it from the atlas's sprite of the same name.
  static std::shared_ptr<Sprite> CreateLateBound(std::string name, std::string atlasTag);
  // The atlas tag of a late-bound sprite ("" for any other).
  const std::string& lateAtlasTag() const { return mLateAtlasTag; }
  // Takes the texture, rectangle, pivot, pixels per unit, border and packing of `from`.
  void BindFrom(const Sprite& from);

  Rect rect() const { return mRect; }
  // The pivot in pixels from the rectangle's bottom-left corner.
  Vector2 pivot() const { return Vector2::Scale(mPivot, mRect.size()); }
  float pixelsPerUnit() const { return mPixelsPerUnit; }
  Vector4 border() const { return mBorder; }
  Texture2D* texture() const { return mTexture && !mTexture->IsDestroyed() ? mTexture.get() : nullptr; }
  // Size in world units.
  Bounds bounds() const;

  // Packing into an atlas texture: where the sprite lies there and how it was packed.
  void SetPacking(SpritePackingMode mode, const Rect& textureRect) {
    mPacked = true;
    mPackingMode = mode;
    mTextureRect = textureRect;
  }
  bool packed() const { return mPacked; }
  SpritePackingMode packingMode() const { return mPackingMode; }
  // The sprite's rectangle in its texture (its own rectangle when it is not packed).
  Rect textureRect() const { return mPacked ? mTextureRect : mRect; }
  // The texture coordinates of the texture rectangle's corners: min x, min y, max x, max y.
  Vector4 outerUV() const;

 private:
  std::shared_ptr<Texture2D> mTexture;
  Rect mRect;
  Vector2 mPivot;
  float mPixelsPerUnit;
  Vector4 mBorder;
  bool mPacked = false;
  SpritePackingMode mPackingMode = SpritePackingMode::Tight;
  Rect mTextureRect;
  std::string mLateAtlasTag;
};

}  // namespace engine
