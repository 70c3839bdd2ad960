/*
 * Builds the mesh of a sprite image and reports the size it prefers to the layout. Setters store a
 * value and mark the graphic dirty; OnPopulateMesh later picks a generator by type, which combines
 * a drawing rectangle with texture coordinates taken from the active sprite. Radial fills split
 * the rectangle into quads and cut each one around a corner, doing the same to positions and
 * texture coordinates. Images whose active sprite has no texture are kept in one static list,
 * which RefreshTrackedImages goes through to redraw those that have received one.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {
namespace {

// The sprite's rectangle as fractions of the texture, in the order left, bottom, right, top:
// pixels 64 to 128 of a texture 256 wide become 0.25 to 0.5. Without a usable texture size it
// returns the full range, which also avoids dividing by zero.
Vector4 OuterUV(const Sprite& s) {
  const Texture2D* t = s.texture();
  if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 1, 1};
  const Rect r = s.rect();
  const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  return {r.xMin() / w, r.yMin() / h, r.xMax() / w, r.yMax() / h};
}

// The same rectangle moved inward by the border on each side; a left border of 8 turns 64 / 256
// into 72 / 256.
Vector4 InnerUV(const Sprite& s) {
  const Texture2D* t = s.texture();
  if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 1, 1};
  const Rect r = s.rect();
  const Vector4 b = s.border();
  const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  return {(r.xMin() + b.x) / w, (r.yMin() + b.y) / h, (r.xMax() - b.z) / w, (r.yMax() - b.w) / h};
}

// Cuts one corner quad of a radial fill; corner is the quad corner the fill turns around.
void RadialCut(Vector3 (&xy)[4], float cos, float sin, bool invert, int corner) {
  // i0 is the pivot and i2 the corner opposite it; the corners run lower left, upper left, upper
  // right, lower right, as SetQuad fills them. Dividing the larger of cos and sin into the smaller
  // finds where the ray from the pivot meets the far edges. At 22.5 degrees the pair becomes 1 and
  // about 0.414, so the ray leaves through a side edge at 41% of the height. Two corners may then
  // coincide, leaving a triangle.
  const int i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
  if ((corner & 1) == 1) {
    if (sin > cos) {
      cos /= sin;
      sin = 1;
      if (invert) {
        xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        xy[i2].x = xy[i1].x;
      }
    } else if (cos > sin) {
      sin /= cos;
      cos = 1;
      if (!invert) {
        xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        xy[i3].y = xy[i2].y;
      }
    } else {
      cos = 1;
      sin = 1;
    }
    if (!invert) {
      xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
    } else {
      xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
    }
  } else {
    if (cos > sin) {
      sin /= cos;
      cos = 1;
      if (!invert) {
        xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        xy[i2].y = xy[i1].y;
      }
    } else if (sin > cos) {
      cos /= sin;
      sin = 1;
      if (invert) {
        xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        xy[i3].x = xy[i2].x;
      }
    } else {
      cos = 1;
      sin = 1;
    }
    if (invert) {
      xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
    } else {
      xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
    }
  }
}

// False when nothing of the quad remains.
bool RadialCut(Vector3 (&xy)[4], Vector3 (&uv)[4], float fill, bool invert, int corner) {
  if (fill < 0.001f) return false;
  // Neighbouring corners are mirror images, so the sense of turning flips on odd corners to keep
  // one direction on screen.
  if ((corner & 1) == 1) invert = !invert;
  if (!invert && fill > 0.999f) return true;
  float angle = Mathf::Clamp01(fill);
  // An inverted cut keeps the part beyond the ray, so the angle is measured from the other edge. A
  // full inverted fill gives angle 0, which leaves the quad whole.
  if (invert) angle = 1 - angle;
  angle *= 90.0f * Mathf::Deg2Rad;
  const float c = std::cos(angle), s = std::sin(angle);
  // Cutting both arrays with the same values keeps the texture in place while the shape changes,
  // instead of squeezing it into the remainder.
  RadialCut(xy, c, s, invert, corner);
  RadialCut(uv, c, s, invert, corner);
  return true;
}

// The quad's corners from lerp fractions of the drawing rectangle and the texture rectangle.
void SetQuad(Vector3 (&xy)[4], Vector3 (&uv)[4], const Vector4& v, const Vector4& t, float fx0, float fx1,
             float fy0, float fy1) {
  xy[0].x = xy[1].x = Mathf::Lerp(v.x, v.z, fx0);
  xy[2].x = xy[3].x = Mathf::Lerp(v.x, v.z, fx1);
  xy[0].y = xy[3].y = Mathf::Lerp(v.y, v.w, fy0);
  xy[1].y = xy[2].y = Mathf::Lerp(v.y, v.w, fy1);
  uv[0].x = uv[1].x = Mathf::Lerp(t.x, t.z, fx0);
  uv[2].x = uv[3].x = Mathf::Lerp(t.x, t.z, fx1);
  uv[0].y = uv[3].y = Mathf::Lerp(t.y, t.w, fy0);
  uv[1].y = uv[2].y = Mathf::Lerp(t.y, t.w, fy1);
}

}  // namespace

std::vector<Ref<Image>>& Image::TrackedTexturelessImages() {
  // Created on the first call and shared by all images.
  static std::vector<Ref<Image>> list;
  return list;
}

void Image::RefreshTrackedImages() {
  auto& list = TrackedTexturelessImages();
  // An image without an active sprite or texture stays listed for a later call. SetAllDirty runs
  // while erase_if walks the list, so nothing it triggers may add or remove entries.
  std::erase_if(list, [](const Ref<Image>& ref) {
    Image* image = ref.Get();
    if (!image) return true;
    if (!image->activeSprite() || !image->activeSprite()->texture()) return false;
    image->SetAllDirty();
    return true;
  });
}

void Image::TrackIfTextureless() {
  Sprite* shown = activeSprite();
  if (!shown || shown->texture()) return;
  auto& list = TrackedTexturelessImages();
  // An image is listed once, however often its sprites change.
  for (const auto& r : list)
    if (r.Get() == this) return;
  // shared_from_this needs a shared_ptr that already owns the image, so this cannot be called from
  // a constructor.
  list.emplace_back(std::static_pointer_cast<Image>(shared_from_this()));
}

void Image::set_sprite(std::shared_ptr<Sprite> s) {
  if (mSprite == s) return;
  mSprite = std::move(s);
  // Runs after the assignment because it looks at activeSprite. The layout is marked as well,
  // since the preferred size comes from the sprite.
  TrackIfTextureless();
  SetAllDirty();
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Image::set_overrideSprite(std::shared_ptr<Sprite> s) {
  if (mOverrideSprite == s) return;
  mOverrideSprite = std::move(s);
  TrackIfTextureless();
  SetAllDirty();
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

Sprite* Image::activeSprite() const {
  // A destroyed override counts as unset, so the image falls back to its own sprite, or to null if
  // that is destroyed too.
  if (mOverrideSprite && !mOverrideSprite->IsDestroyed()) return mOverrideSprite.get();
  return sprite();
}

void Image::set_type(Type t) {
  if (mType == t) return;
  mType = t;
  SetVerticesDirty();
  // Sliced and tiled images prefer the size of their borders and the others that of the sprite, so
  // a new type can change the layout.
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void Image::set_preserveAspect(bool on) {
  if (mPreserveAspect == on) return;
  mPreserveAspect = on;
  SetVerticesDirty();
}
void Image::set_fillCenter(bool on) {
  if (mFillCenter == on) return;
  mFillCenter = on;
  SetVerticesDirty();
}
void Image::set_fillMethod(FillMethod m) {
  if (mFillMethod == m) return;
  mFillMethod = m;
  // An origin number stands for a side, a corner or an edge depending on the method, so the old
  // one is dropped. Set the method first and the origin after it.
  mFillOrigin = 0;
  SetVerticesDirty();
}
void Image::set_fillAmount(float amount) {
  // Clamping before the comparison makes 1.5 on a full image no change at all.
  amount = Mathf::Clamp01(amount);
  if (mFillAmount == amount) return;
  mFillAmount = amount;
  SetVerticesDirty();
}
void Image::set_fillClockwise(bool on) {
  if (mFillClockwise == on) return;
  mFillClockwise = on;
  SetVerticesDirty();
}
void Image::set_fillOrigin(int origin) {
  if (mFillOrigin == origin) return;
  mFillOrigin = origin;
  SetVerticesDirty();
}
void Image::set_pixelsPerUnitMultiplier(float m) {
  // The lower limit keeps the multiplier above zero, as sizes are divided by pixelsPerUnit.
  m = std::max(0.01f, m);
  if (mPixelsPerUnitMultiplier == m) return;
  mPixelsPerUnitMultiplier = m;
  SetVerticesDirty();
}

float Image::pixelsPerUnit() const {
  const float spritePpu = activeSprite() ? activeSprite()->pixelsPerUnit() : 100.0f;
  const Canvas* c = canvas();
  const float referencePpu = c ? c->referencePixelsPerUnit() : 100.0f;
  // A sprite at 200 pixels per unit on a canvas with reference 100 gives 2, so 64 sprite pixels
  // cover 32 canvas units. A reference of zero or less counts as 100.
  return spritePpu / (referencePpu > 0 ? referencePpu : 100.0f) * mPixelsPerUnitMultiplier;
}

float Image::PreferredSize(int axis) const {
  const Sprite* s = activeSprite();
  if (!s) return 0;
  if (mType == Type::Sliced || mType == Type::Tiled) {
    const Vector4 b = s->border();  // left, bottom, right, top
    return (axis == 0 ? b.x + b.z : b.y + b.w) / pixelsPerUnit();
  }
  return s->rect().size()[axis] / pixelsPerUnit();
}

bool Image::hasBorder() const {
  const Sprite* s = activeSprite();
  if (!s) return false;
  const Vector4 b = s->border();
  return b.x != 0 || b.y != 0 || b.z != 0 || b.w != 0;
}

Texture* Image::mainTexture() const {
  if (const Sprite* s = activeSprite(); s && s->texture()) return s->texture();
  return Graphic::mainTexture();
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  // The generators dereference activeSprite without a check, so the case without a sprite has to
  // leave here.
  if (!activeSprite()) {
    Graphic::OnPopulateMesh(vh);
    return;
  }
  switch (mType) {
    case Type::Sliced:
      GenerateSlicedSprite(vh);
      break;
    case Type::Filled:
      GenerateFilledSprite(vh, mPreserveAspect);
      break;
    default:
      GenerateSimpleSprite(vh, mPreserveAspect);
      break;
  }
}

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect) const {
  Rect r = GetPixelAdjustedRect();
  const Sprite* s = activeSprite();
  const Vector2 size = s ? s->rect().size() : Vector2();
  if (shouldPreserveAspect && size.sqrMagnitude() > 0 && r.width != 0 && r.height != 0) {
    const float spriteRatio = size.x / size.y;
    const float rectRatio = r.width / r.height;
    const Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f);
    // The side that is too long shrinks, and the offset keeps the pivot point where it was. A
    // square sprite in a 200 by 100 rectangle with pivot 0.5 becomes 100 wide and moves right by
    // 50.
    if (spriteRatio > rectRatio) {
      const float oldHeight = r.height;
      r.height = r.width * (1.0f / spriteRatio);
      r.y += (oldHeight - r.height) * pivot.y;
    } else {
      const float oldWidth = r.width;
      r.width = r.height * spriteRatio;
      r.x += (oldWidth - r.width) * pivot.x;
    }
  }
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

void Image::GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect) {
  const Vector4 v = GetDrawingDimensions(preserveAspect);
  const Vector4 uv = OuterUV(*activeSprite());
  vh.AddQuad({v.x, v.y}, {v.z, v.w}, color(), {uv.x, uv.y}, {uv.z, uv.w});
}

void Image::GenerateSlicedSprite(VertexHelper& vh) {
  if (!hasBorder()) {
    GenerateSimpleSprite(vh, false);
    return;
  }
  const Sprite& s = *activeSprite();
  const Vector4 outer = OuterUV(s), inner = InnerUV(s);
  const Rect rect = GetPixelAdjustedRect();
  Vector4 border = s.border() / pixelsPerUnit();
  // Borders shrink together when the rectangle is smaller than both of them.
  for (int axis = 0; axis < 2; ++axis) {
    const float size = axis == 0 ? rect.width : rect.height;
    float& lo = axis == 0 ? border.x : border.y;
    float& hi = axis == 0 ? border.z : border.w;
    const float combined = lo + hi;
    // Borders of 20 and 40 in a width of 30 are halved to 10 and 20, so the middle column shrinks
    // to zero and the slices do not overlap.
    if (size < combined && combined != 0) {
      const float ratio = size / combined;
      lo *= ratio;
      hi *= ratio;
    }
  }
  // The four points hold the grid lines of both axes: a slice takes x from one entry and y from
  // another, which gives the nine cells. The uv array is indexed alike.
  const Vector2 vert[4] = {{rect.x, rect.y},
                           {rect.x + border.x, rect.y + border.y},
                           {rect.x + rect.width - border.z, rect.y + rect.height - border.w},
                           {rect.x + rect.width, rect.y + rect.height}};
  const Vector2 uv[4] = {{outer.x, outer.y}, {inner.x, inner.y}, {inner.z, inner.w}, {outer.z, outer.w}};
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      if (!mFillCenter && x == 1 && y == 1) continue;
      vh.AddQuad({vert[x].x, vert[y].y}, {vert[x + 1].x, vert[y + 1].y}, color(), {uv[x].x, uv[y].y},
                 {uv[x + 1].x, uv[y + 1].y});
    }
  }
}

void Image::GenerateFilledSprite(VertexHelper& vh, bool preserveAspect) {
  if (mFillAmount < 0.001f) return;
  Vector4 v = GetDrawingDimensions(preserveAspect);
  const Vector4 outer = OuterUV(*activeSprite());
  float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
  if (mFillMethod == FillMethod::Horizontal) {
    const float fill = (tx1 - tx0) * mFillAmount;
    // Rectangle and texture range are trimmed on the same side. At 0.25 a rectangle from 0 to 200
    // keeps 0 to 50, or 150 to 200 with origin 1; other origins act like 0.
    if (mFillOrigin == 1) {
      v.x = v.z - (v.z - v.x) * mFillAmount;
      tx0 = tx1 - fill;
    } else {
      v.z = v.x + (v.z - v.x) * mFillAmount;
      tx1 = tx0 + fill;
    }
  } else if (mFillMethod == FillMethod::Vertical) {
    const float fill = (ty1 - ty0) * mFillAmount;
    if (mFillOrigin == 1) {
      v.y = v.w - (v.w - v.y) * mFillAmount;
      ty0 = ty1 - fill;
    } else {
      v.w = v.y + (v.w - v.y) * mFillAmount;
      ty1 = ty0 + fill;
    }
  }
  const Vector4 t{tx0, ty0, tx1, ty1};
  Vector3 xy[4], uv[4];
  SetQuad(xy, uv, v, t, 0, 1, 0, 1);
  const bool radial = mFillMethod != FillMethod::Horizontal && mFillMethod != FillMethod::Vertical;
  // A full radial fill needs no cutting and is drawn as one quad, as are the linear fills trimmed
  // above.
  if (mFillAmount >= 1.0f || !radial) {
    vh.AddQuad(xy, color(), uv);
    return;
  }
  if (mFillMethod == FillMethod::Radial90) {
    if (RadialCut(xy, uv, mFillAmount, mFillClockwise, mFillOrigin)) vh.AddQuad(xy, color(), uv);
  } else if (mFillMethod == FillMethod::Radial180) {
    for (int side = 0; side < 2; ++side) {
      float fx0, fx1, fy0, fy1;
      // Side 0 is the half that a clockwise fill covers first. For origins 2 and 3 the halves swap
      // places, because the turn then starts from the opposite edge.
      const int even = mFillOrigin > 1 ? 1 : 0;
      if (mFillOrigin == 0 || mFillOrigin == 2) {
        fy0 = 0;
        fy1 = 1;
        fx0 = side == even ? 0.0f : 0.5f;
        fx1 = side == even ? 0.5f : 1.0f;
      } else {
        fx0 = 0;
        fx1 = 1;
        fy0 = side == even ? 0.5f : 0.0f;
        fy1 = side == even ? 1.0f : 0.5f;
      }
      SetQuad(xy, uv, v, t, fx0, fx1, fy0, fy1);
      // Each half takes its part of twice the amount: at 0.75 clockwise, side 0 gets 1.5, clamped
      // to 1, and side 1 gets 0.5. Counterclockwise the sides trade places. The corner passed on
      // is the one at the middle of the origin edge.
      const float val = mFillClockwise ? mFillAmount * 2 - static_cast<float>(side)
                                       : mFillAmount * 2 - static_cast<float>(1 - side);
      if (RadialCut(xy, uv, Mathf::Clamp01(val), mFillClockwise, (side + mFillOrigin + 3) % 4))
        vh.AddQuad(xy, color(), uv);
    }
  } else {
    for (int corner = 0; corner < 4; ++corner) {
      const float fx0 = corner < 2 ? 0.0f : 0.5f, fx1 = corner < 2 ? 0.5f : 1.0f;
      const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f, fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
      SetQuad(xy, uv, v, t, fx0, fx1, fy0, fy1);
      // turn is the quadrant's place in the clockwise order, shifted by the origin. At 0.6
      // clockwise the amount is 2.4, so turns 0 and 1 are full, turn 2 gets 0.4 and turn 3 is
      // skipped. Corner + 2 is the quadrant's corner at the centre of the rectangle.
      const int turn = (corner + mFillOrigin) % 4;
      const float val = mFillClockwise ? mFillAmount * 4 - static_cast<float>(turn)
                                       : mFillAmount * 4 - static_cast<float>(3 - turn);
      if (RadialCut(xy, uv, Mathf::Clamp01(val), mFillClockwise, (corner + 2) % 4)) vh.AddQuad(xy, color(), uv);
    }
  }
}

void Image::CopyImageState(Image& to) const {
  CopyGraphicState(to);
  to.set_maskable(maskable());
  // The fields are assigned directly, so fillOrigin is not reset as set_fillMethod would do. The
  // sprites are shared with the copy, not duplicated.
  to.mSprite = mSprite;
  to.mOverrideSprite = mOverrideSprite;
  to.mType = mType;
  to.mPreserveAspect = mPreserveAspect;
  to.mFillCenter = mFillCenter;
  to.mFillMethod = mFillMethod;
  to.mFillAmount = mFillAmount;
  to.mFillClockwise = mFillClockwise;
  to.mFillOrigin = mFillOrigin;
  to.mPixelsPerUnitMultiplier = mPixelsPerUnitMultiplier;
}

std::shared_ptr<Component> Image::Clone() const {
  auto c = std::make_shared<Image>();
  CopyImageState(*c);
  // The copy bypassed the sprite setters, so tracking is done here, once the sprites are in place
  // and the shared_ptr owns the clone.
  c->TrackIfTextureless();
  return c;
}

}  // namespace engine
