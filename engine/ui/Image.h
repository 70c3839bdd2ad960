#pragma once
// The UI image: a maskable graphic that draws a sprite (the override sprite while one is set,
// else its sprite), tinted by its colour. Its mesh by type:
//   - Simple: one quad over the rectangle (kept to the sprite's aspect with preserveAspect);
//   - Sliced: the nine slices of the sprite's border (the borders in canvas units, shrunk
//     together when the rectangle is smaller than both borders; the centre left out without
//     fillCenter); a sprite without a border draws as Simple;
//   - Filled: the part fillAmount (0..1) of the rectangle, horizontally or vertically from the
//     origin side, or radially (90, 180 or 360 degrees) from the origin corner or edge, clockwise
//     or not; below 0.001 nothing is drawn;
//   - Tiled: drawn as Simple here.
// Without a sprite it draws a plain quad of its colour with the white texture.
// As a layout element (priority 0) it prefers its sprite's size in canvas units (a sliced or
// tiled image the size of its borders) and is not flexible.
//
// Images whose shown sprite has no texture yet (a sprite of a late-bound atlas) are tracked in
// the engine's list of images waiting for a texture; binding the atlas takes the images whose
// sprite got one off the list.

#include <memory>
#include <vector>

#include "engine/Sprite.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

class Image : public MaskableGraphic, public ILayoutElement {
 public:
  Image() { useLegacyMeshGeneration = false; }
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Sprite* sprite() const { return mSprite && !mSprite->IsDestroyed() ? mSprite.get() : nullptr; }
  const std::shared_ptr<Sprite>& sharedSprite() const { return mSprite; }
  void set_sprite(std::shared_ptr<Sprite> s);
  Sprite* overrideSprite() const { return activeSprite(); }
  void set_overrideSprite(std::shared_ptr<Sprite> s);
  // The sprite it draws: the override sprite, else its sprite.
  Sprite* activeSprite() const;

  Type type() const { return mType; }
  void set_type(Type t);
  bool preserveAspect() const { return mPreserveAspect; }
  void set_preserveAspect(bool on);
  bool fillCenter() const { return mFillCenter; }
  void set_fillCenter(bool on);
  FillMethod fillMethod() const { return mFillMethod; }
  void set_fillMethod(FillMethod m);
  float fillAmount() const { return mFillAmount; }
  void set_fillAmount(float amount);
  bool fillClockwise() const { return mFillClockwise; }
  void set_fillClockwise(bool on);
  int fillOrigin() const { return mFillOrigin; }
  void set_fillOrigin(int origin);
  float pixelsPerUnitMultiplier() const { return mPixelsPerUnitMultiplier; }
  void set_pixelsPerUnitMultiplier(float m);
  // Sprite pixels per canvas unit.
  float pixelsPerUnit() const;
  bool hasBorder() const;

  Texture* mainTexture() const override;

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return 0; }
  float preferredWidth() const override { return PreferredSize(0); }
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override { return PreferredSize(1); }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

  // The engine's list of images waiting for a texture (main thread). Entries may be gone.
  static std::vector<Ref<Image>>& TrackedTexturelessImages();
  // Takes off the list every image gone or whose shown sprite now has a texture.
  static void RefreshTrackedImages();

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  std::shared_ptr<Component> Clone() const override;
  // Copies what an image keeps (for the classes built on it).
  void CopyImageState(Image& to) const;

 private:
  void TrackIfTextureless();
  void GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect);
  void GenerateSlicedSprite(VertexHelper& vh);
  void GenerateFilledSprite(VertexHelper& vh, bool preserveAspect);
  Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;
  float PreferredSize(int axis) const;

  std::shared_ptr<Sprite> mSprite;
  std::shared_ptr<Sprite> mOverrideSprite;
  Type mType = Type::Simple;
  bool mPreserveAspect = false;
  bool mFillCenter = true;
  FillMethod mFillMethod = FillMethod::Radial360;
  float mFillAmount = 1.0f;
  bool mFillClockwise = true;
  int mFillOrigin = 0;
  float mPixelsPerUnitMultiplier = 1.0f;
};

}  // namespace engine
