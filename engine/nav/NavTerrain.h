#pragma once
// Terrains as far as navigation builds read them: a square grid of height samples in 0..1 over
// a size (x and z the extent, y the height a sample of 1 stands for), and the component that
// places it at its object's position.

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace engine {

class TerrainData : public Object {
 public:
  // resolution² samples, row by row along z; false (nothing changed) for a resolution below 2 or
  // a sample list of another length.
  bool SetHeights(int resolution, std::vector<float> heights);
  int heightmapResolution() const { return mResolution; }
  Vector3 size() const { return mSize; }
  void set_size(Vector3 size) { mSize = size; }
  // The height in world units above the terrain's origin at grid sample (x, z).
  float GetHeight(int x, int z) const;

  // Two triangles per grid cell whose corners fall inside the box once placed by transform (a
  // translation), in the terrain's own space.
  void Triangulate(const Bounds& box, const Matrix4x4& transform, std::vector<Vector3>& verts,
                   std::vector<int>& tris) const;

 private:
  int mResolution = 0;
  Vector3 mSize{1, 1, 1};
  std::vector<float> mHeights;
};

class Terrain : public Component {
 public:
  TerrainData* terrainData() const { return mData && !mData->IsDestroyed() ? mData.get() : nullptr; }
  void set_terrainData(std::shared_ptr<TerrainData> data) { mData = std::move(data); }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<TerrainData> mData;
};

}  // namespace engine
