#pragma once
// What a shader's passes compute, on the CPU, for the shaders whose pictures somebody reads:
// a kernel registered by shader name turns a pass's source image, its destination size, the
// pass number, the material's values and keywords and the tap offsets into the destination's
// pixels. A pass through a shader without a kernel hands its source image on unchanged
// (resampled when the sizes differ). Kernels run when the picture is first read, not when the
// pass is recorded (PixelImage). Mesh shaders have surface kernels instead (below). Registration happens at start-up or in tests, main thread.
//
// The sampling helpers follow the engine: texel centres at half-integers, bilinear filtering,
// clamped edges.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/PixelImage.h"
#include "engine/ShaderProperties.h"
#include "engine/Vector.h"

namespace engine {

struct KernelInput {
  const PixelImage* source = nullptr;  // null when the pass had none
  int width = 0;                       // of the destination
  int height = 0;
  int pass = 0;  // a pass of -1 (every pass) reaches a kernel as the shader's last pass
  const PropertySnapshot* properties = nullptr;
  const std::vector<std::string>* keywords = nullptr;
  const std::vector<Vector2>* taps = nullptr;  // texel offsets of a multi-tap blit, else empty
};

// Fills `out` (width * height pixels, bottom row first).
using ShaderKernel = std::function<void(const KernelInput& in, std::vector<Color32>& out)>;

// What a mesh shader's pass gives each pixel a triangle covers, for the mesh draws of camera
// renders whose pictures are read back (SoftRasterizer): the colour laid alpha-over the picture.
// A mesh draw through a shader without one leaves no pixels (it is still recorded).
struct SurfaceInput {
  Color color;   // the vertex colours, interpolated
  Vector2 uv;    // texture set 0, interpolated
  Color texel;   // the main texture at uv (white without one)
  const PropertySnapshot* properties = nullptr;
};
using SurfaceKernel = std::function<Color(const SurfaceInput& in)>;

class ShaderKernels {
 public:
  static void Register(std::string shaderName, ShaderKernel kernel);
  static void Unregister(std::string_view shaderName);
  static std::shared_ptr<const ShaderKernel> Find(std::string_view shaderName);
  static void RegisterSurface(std::string shaderName, SurfaceKernel kernel);
  static void UnregisterSurface(std::string_view shaderName);
  static std::shared_ptr<const SurfaceKernel> FindSurface(std::string_view shaderName);
  // Goes up with every registration change (materials keep the kernel they found until then).
  static long long generation();

  // The source's colour at (u, v) in 0..1, bilinear with clamped edges, in 0..255 per channel.
  struct Sample {
    float r, g, b, a;
  };
  static Sample SampleBilinear(const PixelImage& image, float u, float v);
  static Sample SampleBilinear(const std::vector<Color32>& pixels, int width, int height, float u, float v) {
    const float fx = u * static_cast<float>(width) - 0.5f, fy = v * static_cast<float>(height) - 0.5f;
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    const int xa = std::clamp(x0, 0, width - 1), xb = std::clamp(x0 + 1, 0, width - 1);
    const int ya = std::clamp(y0, 0, height - 1), yb = std::clamp(y0 + 1, 0, height - 1);
    const Color32 c00 = pixels[static_cast<std::size_t>(ya) * width + xa];
    const Color32 c10 = pixels[static_cast<std::size_t>(ya) * width + xb];
    const Color32 c01 = pixels[static_cast<std::size_t>(yb) * width + xa];
    const Color32 c11 = pixels[static_cast<std::size_t>(yb) * width + xb];
    auto mix = [tx, ty](float a, float b, float c, float d) {
      const float bottom = a + (b - a) * tx, top = c + (d - c) * tx;
      return bottom + (top - bottom) * ty;
    };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
            mix(c00.a, c10.a, c01.a, c11.a)};
  }
  static Color32 ToColor32(const Sample& s) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255)); };
    return Color32(ch(s.r), ch(s.g), ch(s.b), ch(s.a));
  }
  // The source drawn at width x height: shared when the sizes match, bilinear otherwise.
  static void Resample(const PixelImage& source, int width, int height, std::vector<Color32>& out);
};

}  // namespace engine
