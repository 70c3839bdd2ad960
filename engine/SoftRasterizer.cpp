/*
 * Fills triangles in two stages. DrawTriangles takes the vertices through the matrix to pixel
 * coordinates in mScreen, with a flag for each in mUsable, then hands the usable index triples to
 * DrawTriangle. That scans the triangle's bounding box, tests pixel centres with Edge,
 * interpolates, samples and blends into the caller's vector. SetTexture and SetSurface leave state
 * that later draws read, so they must come before the draws they are meant for.
 */
#include "engine/SoftRasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {

// Twice the signed area of (a, b, p): positive when p is left of a -> b (y up).
float Edge(float ax, float ay, float bx, float by, float px, float py) {
  // With a at (0,0), b at (1,0) and p at (0,1) this is 1 * 1 - 0 * 0 = 1: p is on the left.
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// For a counter-clockwise triangle (y up): a left edge runs down, a top edge runs left.
bool TopLeft(float ax, float ay, float bx, float by) { return by < ay || (by == ay && bx < ax); }

}  // namespace

// Keeps a reference, so the vector must outlive this object and hold width * height entries: draws
// index it by y * width + x.
SoftRasterizer::SoftRasterizer(std::vector<Color32>& pixels, int width, int height)
    : mPixels(pixels), mWidth(width), mHeight(height) {}

void SoftRasterizer::SetTexture(const Texture* texture) {
  mTexture = nullptr;
  if (const auto* t2 = dynamic_cast<const Texture2D*>(texture); t2 && t2->isReadable() && !t2->IsDestroyed()) {
    // A 2D texture's texels are copied into mTexels, so later changes to it show only after
    // another SetTexture.
    mTexels = t2->GetPixels32();
    mTexture = &mTexels;
  } else if (const auto* rt = dynamic_cast<const RenderTexture*>(texture); rt && !rt->IsDestroyed()) {
    // A render texture's pixels are read in place: later draws see its changes, and the vector
    // must outlive them.
    mTexture = &rt->pixels();
  }
  if (mTexture) mTexWidth = texture->width(), mTexHeight = texture->height();
  // Sample indexes by width and height, so a pixel count that disagrees with them falls back to
  // white.
  if (mTexture && mTexture->size() != static_cast<std::size_t>(mTexWidth) * mTexHeight) mTexture = nullptr;
}

void SoftRasterizer::SetSurface(std::shared_ptr<const SurfaceKernel> kernel,
                                std::shared_ptr<const PropertySnapshot> properties) {
  mSurface = std::move(kernel);
  mSurfaceProperties = std::move(properties);
}

Color SoftRasterizer::Sample(Vector2 uv) const {
  if (!mTexture || mTexWidth <= 0 || mTexHeight <= 0) return Color::white();
  // Floor before the cast, as a cast alone rounds towards zero. With 4 texels, u = 0.5 gives texel
  // 2, and u = 1 gives 4, which is clamped to 3.
  const int x = std::clamp(static_cast<int>(std::floor(uv.x * mTexWidth)), 0, mTexWidth - 1);
  const int y = std::clamp(static_cast<int>(std::floor(uv.y * mTexHeight)), 0, mTexHeight - 1);
  return (*mTexture)[static_cast<std::size_t>(y) * mTexWidth + x];
}

void SoftRasterizer::DrawTriangles(const Matrix4x4& objectToClip, std::span<const RasterVertex> vertices,
                                   std::span<const int> indices) {
  mScreen.clear();
  std::vector<char>& usable = mUsable;
  usable.assign(vertices.size(), 0);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vector3 p = vertices[i].position;
    const Vector4 clip = objectToClip * Vector4(p.x, p.y, p.z, 1);
    // Tested before the divide by w. Positions beyond the sides pass, since DrawTriangle clamps
    // its scan to the picture.
    usable[i] = clip.w > 1e-6f && std::abs(clip.z) <= clip.w;
    // An unusable vertex is divided by 1 and still stored, so mScreen stays parallel to the
    // vertices and the indices keep their meaning.
    const float w = usable[i] ? clip.w : 1;
    mScreen.push_back({(clip.x / w * 0.5f + 0.5f) * mWidth, (clip.y / w * 0.5f + 0.5f) * mHeight,
                       vertices[i].color, vertices[i].uv});
  }
  const std::size_t n = vertices.size();
  // One or two indices left over at the end are ignored.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<std::size_t>(i0) >= n || static_cast<std::size_t>(i1) >= n ||
        static_cast<std::size_t>(i2) >= n)
      continue;
    // A triangle with a corner behind the camera or outside the depth range is left out whole.
    if (!usable[i0] || !usable[i1] || !usable[i2]) continue;
    DrawTriangle(mScreen[i0], mScreen[i1], mScreen[i2]);
  }
}

void SoftRasterizer::DrawTriangle(const ScreenVertex& a, const ScreenVertex& b0, const ScreenVertex& c0) {
  float area = Edge(a.x, a.y, b0.x, b0.y, c0.x, c0.y);
  // A zero area would divide the weights by zero below, and a NaN or infinite one gives no usable
  // weights.
  if (area == 0 || !std::isfinite(area)) return;
  // Swapping two corners makes a clockwise triangle counter-clockwise, so inside weights are
  // positive and TopLeft's assumption holds for both windings.
  const bool flip = area < 0;
  const ScreenVertex& b = flip ? c0 : b0;
  const ScreenVertex& c = flip ? b0 : c0;
  area = std::abs(area);

  // The box is cut to the picture, which keeps the pixel index in range; a triangle wholly outside
  // leaves an empty loop.
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(mWidth - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(mHeight - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  const bool tlA = TopLeft(b.x, b.y, c.x, c.y), tlB = TopLeft(c.x, c.y, a.x, a.y), tlC = TopLeft(a.x, a.y, b.x, b.y);

  for (int y = y0; y <= y1; ++y) {
    const float py = y + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const float px = x + 0.5f;
      // Weights of a, b and c: each the area opposite its corner.
      const float wa = Edge(b.x, b.y, c.x, c.y, px, py);
      // The three weights add up to the area. For a (0,0), b (4,0), c (0,4) and the centre
      // (1.5,1.5) they are 4, 6 and 6 of 16, so the shares are 0.25, 0.375 and 0.375.
      const float wb = Edge(c.x, c.y, a.x, a.y, px, py);
      const float wc = Edge(a.x, a.y, b.x, b.y, px, py);
      if (wa < 0 || wb < 0 || wc < 0) continue;
      // A centre exactly on an edge counts only if that edge is top or left. The neighbouring
      // triangle runs the shared edge the other way, so just one of the two takes the pixel.
      if ((wa == 0 && !tlA) || (wb == 0 && !tlB) || (wc == 0 && !tlC)) continue;
      const float la = wa / area, lb = wb / area, lc = wc / area;
      const Vector2 uv{a.uv.x * la + b.uv.x * lb + c.uv.x * lc, a.uv.y * la + b.uv.y * lb + c.uv.y * lc};
      const Color tex = Sample(uv);
      const Color vc{a.color.r * la + b.color.r * lb + c.color.r * lc, a.color.g * la + b.color.g * lb + c.color.g * lc,
                     a.color.b * la + b.color.b * lb + c.color.b * lc, a.color.a * la + b.color.a * lb + c.color.a * lc};
      const Color src = mSurface ? (*mSurface)(SurfaceInput{vc, uv, tex, mSurfaceProperties.get()})
                                 : Color{vc.r * tex.r, vc.g * tex.g, vc.b * tex.b, vc.a * tex.a};
      Color32& out = mPixels[static_cast<std::size_t>(y) * mWidth + x];
      const Color dst = out;
      const float k = 1 - src.a;
      // Source alpha 0.25 over an opaque pixel gives a quarter source and three quarters old
      // colour, with alpha 0.25 + 1 * 0.75 = 1. A kernel's colour is blended the same way.
      out = Color32(Color{src.r * src.a + dst.r * k, src.g * src.a + dst.g * k, src.b * src.a + dst.b * k,
                          src.a + dst.a * k});
    }
  }
}

}  // namespace engine
