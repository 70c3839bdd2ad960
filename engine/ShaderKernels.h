#pragma once
// What a shader's passes compute, on the CPU, for the shaders whose pictures somebody reads:
// a kernel registered by shader name turns a pass's source image, its destination size, the
// pass number, the material's values and keywords and the tap offsets into the destination's
// pixels. A pass through a shader without a kernel hands its source image on unchanged
// (resampled when the sizes differ). Kernels run when the picture is first read, not when the
// pass is recorded (PixelImage). Registration happens at start-up or in tests, main thread.
//
// The sampling helpers follow the engine: texel centres at half-integers, bilinear filtering,
// clamped edges.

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

class ShaderKernels {
 public:
  static void Register(std::string shaderName, ShaderKernel kernel);
  static void Unregister(std::string_view shaderName);
  static std::shared_ptr<const ShaderKernel> Find(std::string_view shaderName);

  // The source's colour at (u, v) in 0..1, bilinear with clamped edges, in 0..255 per channel.
  struct Sample {
    float r, g, b, a;
  };
  static Sample SampleBilinear(const PixelImage& image, float u, float v);
  static Sample SampleBilinear(const std::vector<Color32>& pixels, int width, int height, float u, float v);
  static Color32 ToColor32(const Sample& s);
  // The source drawn at width x height: shared when the sizes match, bilinear otherwise.
  static void Resample(const PixelImage& source, int width, int height, std::vector<Color32>& out);
};

}  // namespace engine
