#pragma once
// How a frame's bone matrices sit in an animation texture (RGBAFloat): bone b of the frame at
// texel (x, y) takes texels x + 3b .. x + 3b + 2 of row y, holding the matrix's rows 0, 1 and 2
// as (r, g, b, a); row 3 of a skinning matrix is 0 0 0 1 and is not stored.

#include <cmath>
#include <vector>

#include "engine/Matrix4x4.h"
#include "engine/Texture2D.h"
#include "map/XModelBakeStore.h"

class XBakeBoneTexels {
 public:
  static constexpr int kTexels = XModelBakeStore::kBoneTexels;

  // The texture must be RGBAFloat and hold the row (the bake sizes it so).
  static void Write(engine::Texture2D& texture, int x, int y, const std::vector<engine::Matrix4x4>& bones) {
    for (std::size_t b = 0; b < bones.size(); ++b)
      for (int r = 0; r < kTexels; ++r) {
        const engine::Vector4 row = bones[b].GetRow(r);
        texture.SetPixel(x + static_cast<int>(b) * kTexels + r, y, engine::Color(row.x, row.y, row.z, row.w));
      }
  }

  // The bones of the frame whose first texel is at texture coordinates (u, v), as the
  // "_AnimFrameUV" values give them: column u × width, row v × height.
  static std::vector<engine::Matrix4x4> Read(const engine::Texture2D& texture, float u, float v, int boneCount) {
    const int x = static_cast<int>(std::lround(u * static_cast<float>(texture.width())));
    const int y = static_cast<int>(std::lround(v * static_cast<float>(texture.height())));
    std::vector<engine::Matrix4x4> out(static_cast<std::size_t>(boneCount), engine::Matrix4x4::identity());
    for (int b = 0; b < boneCount; ++b)
      for (int r = 0; r < kTexels; ++r) {
        const engine::Color c = texture.GetPixel(x + b * kTexels + r, y);
        out[static_cast<std::size_t>(b)].SetRow(r, {c.r, c.g, c.b, c.a});
      }
    return out;
  }
};
