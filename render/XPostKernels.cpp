/*
 * Computes four post-processing shaders on the CPU, one plain function each, and registers them by
 * shader name. The functions keep no state between calls: each reads the source and sizes from its
 * input and writes 8-bit texels, row by row, into the output. The three that read a source leave
 * the output untouched when there is none. The blur brings its source to the output size first and
 * then runs one direction per call, so a full blur takes two passes.
 */
#include "render/XPostKernels.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/ShaderKernels.h"

namespace {

using engine::Color32;
using engine::KernelInput;
using engine::ShaderKernels;

void ClearKernel(const KernelInput& in, std::vector<Color32>& out) {
  out.assign(static_cast<std::size_t>(in.width) * in.height, Color32(0, 0, 0, 0));
}

// Writes by index and does not size the output, which must already hold width times height texels.
// Offsets count source texels whatever the output size: from 8 texels wide to 4, output x = 0 has
// its centre at u = 0.5 / 4 = 0.125, and a tap of x = 1 adds 1 / 8 and samples at 0.25.
void MultiTapKernel(const KernelInput& in, std::vector<Color32>& out) {
  if (!in.source) return;
  const std::vector<Color32>& px = in.source->pixels();
  const int sw = in.source->width(), sh = in.source->height();
  static const std::vector<engine::Vector2> kCentre{engine::Vector2(0, 0)};
  const std::vector<engine::Vector2>& taps = in.taps && !in.taps->empty() ? *in.taps : kCentre;
  const float invW = 1.0f / static_cast<float>(in.width), invH = 1.0f / static_cast<float>(in.height);
  const float texelU = 1.0f / static_cast<float>(sw), texelV = 1.0f / static_cast<float>(sh);
  const float share = 1.0f / static_cast<float>(taps.size());
  for (int y = 0; y < in.height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) * invH;
    for (int x = 0; x < in.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) * invW;
      ShaderKernels::Sample sum{0, 0, 0, 0};
      for (const engine::Vector2& t : taps) {
        const ShaderKernels::Sample s = ShaderKernels::SampleBilinear(px, sw, sh, u + t.x * texelU, v + t.y * texelV);
        sum.r += s.r;
        sum.g += s.g;
        sum.b += s.b;
        sum.a += s.a;
      }
      out[static_cast<std::size_t>(y) * in.width + x] =
          ShaderKernels::ToColor32({sum.r * share, sum.g * share, sum.b * share, sum.a * share});
    }
  }
}

// One direction of the 1 4 6 4 1 blur: `step` is 1 along rows, `width` along columns.
void Binomial(const std::vector<Color32>& src, int w, int h, bool vertical, std::vector<Color32>& out) {
  const int n = vertical ? h : w;     // samples along the blur
  const int lines = vertical ? w : h;  // independent lines
  const std::size_t stride = vertical ? static_cast<std::size_t>(w) : 1;
  const std::size_t lineStep = vertical ? 1 : static_cast<std::size_t>(w);
  const auto* s = reinterpret_cast<const std::uint8_t*>(src.data());
  auto* d = reinterpret_cast<std::uint8_t*>(out.data());
  for (int line = 0; line < lines; ++line) {
    const std::size_t base = static_cast<std::size_t>(line) * lineStep;
    for (int i = 0; i < n; ++i) {
      const std::size_t im2 = base + static_cast<std::size_t>(i >= 2 ? i - 2 : 0) * stride;
      const std::size_t im1 = base + static_cast<std::size_t>(i >= 1 ? i - 1 : 0) * stride;
      const std::size_t i0 = base + static_cast<std::size_t>(i) * stride;
      const std::size_t ip1 = base + static_cast<std::size_t>(i + 1 < n ? i + 1 : n - 1) * stride;
      const std::size_t ip2 = base + static_cast<std::size_t>(i + 2 < n ? i + 2 : n - 1) * stride;
      for (int c = 0; c < 4; ++c) {
        const unsigned sum = s[im2 * 4 + c] + 4u * s[im1 * 4 + c] + 6u * s[i0 * 4 + c] + 4u * s[ip1 * 4 + c] +
                             s[ip2 * 4 + c];
        // Adding 8 before the shift by 4 rounds to nearest. The largest sum, 16 * 255 + 8 = 4088,
        // still gives 255, so the cast loses nothing. A lone 160 among zeros spreads to 10, 40,
        // 60, 40, 10.
        d[i0 * 4 + c] = static_cast<std::uint8_t>((sum + 8u) >> 4);
      }
    }
  }
}

void GaussianKernel(const KernelInput& in, std::vector<Color32>& out) {
  if (!in.source) return;
  // Declared outside the branch because src may point to it until the blur is done.
  std::vector<Color32> resampled;
  const std::vector<Color32>* src = &in.source->pixels();
  if (in.source->width() != in.width || in.source->height() != in.height) {
    ShaderKernels::Resample(*in.source, in.width, in.height, resampled);
    src = &resampled;
  }
  Binomial(*src, in.width, in.height, in.pass == 0, out);
}

void BlitAlphaKernel(const KernelInput& in, std::vector<Color32>& out) {
  if (!in.source) return;
  ShaderKernels::Resample(*in.source, in.width, in.height, out);
  for (Color32& c : out) c.a = 255;
}

}  // namespace

void XPostKernels::Register() {
  ShaderKernels::Register("QV/PostProcess/Clear", &ClearKernel);
  ShaderKernels::Register("QV/PostProcess/MultiTap", &MultiTapKernel);
  ShaderKernels::Register("QV/PostProcess/GaussianBlur", &GaussianKernel);
  ShaderKernels::Register("QV/PostProcess/BlitAlpha", &BlitAlphaKernel);
}
