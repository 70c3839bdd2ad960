#pragma once
// Draws triangles into a picture on the CPU, for the renders whose pixels are read back (a camera
// rendering into a target texture). Vertices go through one matrix to clip space; the texture is
// sampled at the nearest texel (clamped at its edges); the vertex colour times the texel is laid
// alpha-over what the picture holds. Both windings are drawn and the top-left fill rule applies,
// so two triangles sharing an edge cover each pixel once. Values are interpolated linearly on
// the screen (exact for the flat, orthographic views it serves), and there is no depth test:
// later triangles cover earlier ones. A surface kernel, when set, gives each covered pixel its
// colour in place of the vertex colour times the texel.

#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/ShaderKernels.h"
#include "engine/Vector.h"

namespace engine {

class Texture;

struct RasterVertex {
  Vector3 position;
  Color color = Color::white();
  Vector2 uv;
};

class SoftRasterizer {
 public:
  // Draws into `pixels` (width * height, row by row from the bottom).
  SoftRasterizer(std::vector<Color32>& pixels, int width, int height);

  // The texture sampled by later draws: a readable 2D texture or a render texture; anything else
  // (none, compressed) samples white.
  void SetTexture(const Texture* texture);
  // The kernel (null: none) and the material values it reads, for later draws.
  void SetSurface(std::shared_ptr<const SurfaceKernel> kernel, std::shared_ptr<const PropertySnapshot> properties);
  // Triangles by index triples; indices outside the vertices are skipped with their triangle.
  void DrawTriangles(const Matrix4x4& objectToClip, std::span<const RasterVertex> vertices,
                     std::span<const int> indices);

 private:
  struct ScreenVertex {
    float x, y;
    Color color;
    Vector2 uv;
  };
  void DrawTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
  Color Sample(Vector2 uv) const;

  std::vector<Color32>& mPixels;
  int mWidth, mHeight;
  std::vector<Color32> mTexels;
  const std::vector<Color32>* mTexture = nullptr;
  int mTexWidth = 0, mTexHeight = 0;
  std::shared_ptr<const SurfaceKernel> mSurface;
  std::shared_ptr<const PropertySnapshot> mSurfaceProperties;
  std::vector<ScreenVertex> mScreen;  // scratch, reused
  std::vector<char> mUsable;
};

}  // namespace engine
