/*
 * Holds two separate registries by shader name, one of pass kernels and one of surface kernels,
 * and resamples images on the CPU. Kernels are handed out as shared pointers, so one already found
 * stays usable after it is replaced or unregistered.
 */
#include "engine/ShaderKernels.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/MainThread.h"

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<const ShaderKernel>, std::less<>>& Kernels() {
  static std::map<std::string, std::shared_ptr<const ShaderKernel>, std::less<>> kernels;
  return kernels;
}

std::map<std::string, std::shared_ptr<const SurfaceKernel>, std::less<>>& Surfaces() {
  static std::map<std::string, std::shared_ptr<const SurfaceKernel>, std::less<>> surfaces;
  return surfaces;
}

// Raised when pass kernels change, so a caller that remembers a lookup can tell it may be stale.
// Surface kernels do not affect it.
long long gGeneration = 0;

}  // namespace

long long ShaderKernels::generation() { return gGeneration; }

void ShaderKernels::Register(std::string shaderName, ShaderKernel kernel) {
  ENGINE_ASSERT_MAIN_THREAD();
  // An empty kernel is ignored: an earlier one under that name stays and the generation does not
  // move.
  if (!kernel) return;
  Kernels().insert_or_assign(std::move(shaderName), std::make_shared<const ShaderKernel>(std::move(kernel)));
  ++gGeneration;
}

void ShaderKernels::Unregister(std::string_view shaderName) {
  auto& k = Kernels();
  if (auto it = k.find(shaderName); it != k.end()) k.erase(it);
  // Raised even when the name was not registered; a needless refresh is the only effect on a
  // caller comparing generations.
  ++gGeneration;
}

std::shared_ptr<const ShaderKernel> ShaderKernels::Find(std::string_view shaderName) {
  const auto& k = Kernels();
  auto it = k.find(shaderName);
  return it != k.end() ? it->second : nullptr;
}

void ShaderKernels::RegisterSurface(std::string shaderName, SurfaceKernel kernel) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!kernel) return;
  Surfaces().insert_or_assign(std::move(shaderName), std::make_shared<const SurfaceKernel>(std::move(kernel)));
}

void ShaderKernels::UnregisterSurface(std::string_view shaderName) {
  auto& k = Surfaces();
  if (auto it = k.find(shaderName); it != k.end()) k.erase(it);
}

std::shared_ptr<const SurfaceKernel> ShaderKernels::FindSurface(std::string_view shaderName) {
  const auto& k = Surfaces();
  auto it = k.find(shaderName);
  return it != k.end() ? it->second : nullptr;
}

ShaderKernels::Sample ShaderKernels::SampleBilinear(const PixelImage& image, float u, float v) {
  return SampleBilinear(image.pixels(), image.width(), image.height(), u, v);
}

void ShaderKernels::Resample(const PixelImage& source, int width, int height, std::vector<Color32>& out) {
  out.resize(static_cast<std::size_t>(width) * height);
  // At equal size the pixels are copied as they are, with no filtering or conversion through
  // floats.
  if (source.width() == width && source.height() == height) {
    out = source.pixels();
    return;
  }
  const std::vector<Color32>& px = source.pixels();
  const int sw = source.width(), sh = source.height();
  for (int y = 0; y < height; ++y) {
    // Samples at pixel centres: a height of 2 gives v = 0.25 and 0.75, not 0 and 0.5, which would
    // shift the image by half an output pixel.
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      out[static_cast<std::size_t>(y) * width + x] = ToColor32(SampleBilinear(px, sw, sh, u, v));
    }
  }
}

}  // namespace engine
