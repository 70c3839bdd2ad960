#pragma once
// What the post-processing shaders whose pictures are read back compute, as CPU kernels
// (engine::ShaderKernels), by shader name:
//
//   "QV/PostProcess/Clear"         every pass: transparent black (0, 0, 0, 0).
//   "QV/PostProcess/MultiTap"      the mean of the source sampled (bilinear, clamped) at each
//                                  tap offset, in source texels, from the destination texel's
//                                  centre; a blit without taps samples the centre once.
//   "QV/PostProcess/GaussianBlur"  pass 0 vertical, pass 1 horizontal: the 5-tap binomial
//                                  weights 1 4 6 4 1 (/16) at one-texel steps with clamped edges,
//                                  per channel in integers, rounded half up; the source is first
//                                  drawn at the destination size when the sizes differ.
//   "QV/PostProcess/BlitAlpha"     the source (resampled when the sizes differ) with alpha 255.

class XPostKernels {
 public:
  // Main thread, at start-up.
  static void Register();
};
