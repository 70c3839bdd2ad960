/*
 * Holds a square grid of height samples and turns the part of it under a box into triangles for
 * navigation builds. Nothing is produced until a valid grid has been set; from then on the sample
 * count is the square of the resolution, which the index arithmetic relies on. Terrain components
 * share one grid by pointer, clones included.
 */
#include "engine/nav/NavTerrain.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool TerrainData::SetHeights(int resolution, std::vector<float> heights) {
  if (resolution < 2 || heights.size() != static_cast<size_t>(resolution) * static_cast<size_t>(resolution))
    return false;
  mResolution = resolution;
  mHeights = std::move(heights);
  return true;
}

float TerrainData::GetHeight(int x, int z) const {
  if (mResolution < 2) return 0;
  x = std::clamp(x, 0, mResolution - 1);
  z = std::clamp(z, 0, mResolution - 1);
  return mHeights[static_cast<size_t>(z) * static_cast<size_t>(mResolution) + static_cast<size_t>(x)] * mSize.y;
}

void TerrainData::Triangulate(const Bounds& box, const Matrix4x4& transform, std::vector<Vector3>& verts,
                              std::vector<int>& tris) const {
  verts.clear();
  tris.clear();
  if (mResolution < 2 || !(mSize.x > 0) || !(mSize.z > 0)) return;
  const Vector3 origin = transform.MultiplyPoint3x4(Vector3::zero());
  const float stepX = mSize.x / static_cast<float>(mResolution - 1);
  const float stepZ = mSize.z / static_cast<float>(mResolution - 1);
  // The sample range that covers the box, one cell beyond on each side.
  auto range = [&](float lo, float hi, float o, float step) {
    // Rounds outward, then adds a cell: with 11 samples over 10 units and the origin at 0, a box
    // from 2.5 to 4.2 gives samples 1 to 6.
    int a = static_cast<int>(std::floor((lo - o) / step)) - 1;
    int b = static_cast<int>(std::ceil((hi - o) / step)) + 1;
    return std::pair{std::clamp(a, 0, mResolution - 1), std::clamp(b, 0, mResolution - 1)};
  };
  const auto [x0, x1] = range(box.min().x, box.max().x, origin.x, stepX);
  const auto [z0, z1] = range(box.min().z, box.max().z, origin.z, stepZ);
  // A box wholly past one edge clamps both ends to the same sample, which leaves no cell to emit.
  if (x1 <= x0 || z1 <= z0) return;
  const int w = x1 - x0 + 1;
  verts.reserve(static_cast<size_t>(w) * static_cast<size_t>(z1 - z0 + 1));
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) verts.push_back({x * stepX, GetHeight(x, z), z * stepZ});
  tris.reserve(static_cast<size_t>(w - 1) * static_cast<size_t>(z1 - z0) * 6);
  for (int z = 0; z < z1 - z0; ++z) {
    for (int x = 0; x < w - 1; ++x) {
      // Indices count within the cut-out range, not the whole grid: with w = 3, the cell at x = 0,
      // z = 1 has corners 3, 4, 6 and 7.
      const int a = z * w + x, b = a + 1, c = a + w, d = c + 1;
      // Clockwise seen from above, as walkable faces are wound.
      tris.insert(tris.end(), {a, c, b, b, c, d});
    }
  }
}

std::shared_ptr<Component> Terrain::Clone() const {
  auto copy = std::make_shared<Terrain>();
  copy->mData = mData;
  return copy;
}

}  // namespace engine
