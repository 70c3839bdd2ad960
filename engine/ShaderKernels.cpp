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

}  // namespace

void ShaderKernels::Register(std::string shaderName, ShaderKernel kernel) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!kernel) return;
  Kernels().insert_or_assign(std::move(shaderName), std::make_shared<const ShaderKernel>(std::move(kernel)));
}

void ShaderKernels::Unregister(std::string_view shaderName) {
  auto& k = Kernels();
  if (auto it = k.find(shaderName); it != k.end()) k.erase(it);
}

std::shared_ptr<const ShaderKernel> ShaderKernels::Find(std::string_view shaderName) {
  const auto& k = Kernels();
  auto it = k.find(shaderName);
  return it != k.end() ? it->second : nullptr;
}

ShaderKernels::Sample ShaderKernels::SampleBilinear(const PixelImage& image, float u, float v) {
  return SampleBilinear(image.pixels(), image.width(), image.height(), u, v);
}

ShaderKernels::Sample ShaderKernels::SampleBilinear(const std::vector<Color32>& px, int w, int h, float u,
                                                    float v) {
  const float fx = u * static_cast<float>(w) - 0.5f, fy = v * static_cast<float>(h) - 0.5f;
  const float x0f = std::floor(fx), y0f = std::floor(fy);
  const float tx = fx - x0f, ty = fy - y0f;
  const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
  const int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
  const Color32 c00 = px[static_cast<std::size_t>(ya) * w + xa], c10 = px[static_cast<std::size_t>(ya) * w + xb];
  const Color32 c01 = px[static_cast<std::size_t>(yb) * w + xa], c11 = px[static_cast<std::size_t>(yb) * w + xb];
  auto mix = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const float bottom = a + (b - a) * tx, top = c + (d - c) * tx;
    return bottom + (top - bottom) * ty;
  };
  return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
          mix(c00.a, c10.a, c01.a, c11.a)};
}

Color32 ShaderKernels::ToColor32(const Sample& s) {
  auto ch = [](float v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
  };
  return Color32(ch(s.r), ch(s.g), ch(s.b), ch(s.a));
}

void ShaderKernels::Resample(const PixelImage& source, int width, int height, std::vector<Color32>& out) {
  out.resize(static_cast<std::size_t>(width) * height);
  if (source.width() == width && source.height() == height) {
    out = source.pixels();
    return;
  }
  const std::vector<Color32>& px = source.pixels();
  const int sw = source.width(), sh = source.height();
  for (int y = 0; y < height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      out[static_cast<std::size_t>(y) * width + x] = ToColor32(SampleBilinear(px, sw, sh, u, v));
    }
  }
}

}  // namespace engine
