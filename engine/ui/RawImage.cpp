/*
 * Draws one quad with a texture of its own, marking vertices dirty when only the texture
 * coordinates change and everything when the texture does.
 */
#include "engine/ui/RawImage.h"

namespace engine {

void RawImage::set_texture(std::shared_ptr<Texture> texture) {
  if (mTexture == texture) return;
  mTexture = std::move(texture);
  SetAllDirty();
}

void RawImage::set_uvRect(const Rect& r) {
  if (mUVRect == r) return;
  mUVRect = r;
  SetVerticesDirty();
}

Texture* RawImage::mainTexture() const {
  // A destroyed texture counts as none, so the base class's texture is used.
  if (Texture* t = texture()) return t;
  return Graphic::mainTexture();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  vh.AddQuad({r.x, r.y}, {r.x + r.width, r.y + r.height}, color(), {mUVRect.xMin(), mUVRect.yMin()},
             {mUVRect.xMax(), mUVRect.yMax()});
}

std::shared_ptr<Component> RawImage::Clone() const {
  auto c = std::make_shared<RawImage>();
  CopyGraphicState(*c);
  c->set_maskable(maskable());
  // Written directly, so the copy is not marked dirty for each field.
  c->mTexture = mTexture;
  c->mUVRect = mUVRect;
  return c;
}

}  // namespace engine
