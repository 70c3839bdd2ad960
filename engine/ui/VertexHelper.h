#pragma once
// The mesh a UI graphic fills: vertices (position in the graphic's local space, colour, first
// texture coordinate) and triangle indices. Clearing keeps the capacity, so refilling a mesh of
// the same size allocates nothing.

#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector.h"

namespace engine {

struct UIVertex {
  Vector3 position;
  Color color = Color::white();
  Vector2 uv0;
};

class VertexHelper {
 public:
  void Clear() {
    mVerts.clear();
    mIndices.clear();
  }
  int currentVertCount() const { return static_cast<int>(mVerts.size()); }
  int currentIndexCount() const { return static_cast<int>(mIndices.size()); }
  const std::vector<UIVertex>& vertices() const { return mVerts; }
  const std::vector<int>& indices() const { return mIndices; }

  void AddVert(Vector3 position, Color color, Vector2 uv0) { mVerts.push_back({position, color, uv0}); }
  void AddTriangle(int a, int b, int c) {
    mIndices.push_back(a);
    mIndices.push_back(b);
    mIndices.push_back(c);
  }
  // Replaces the vertices by the lists' (white and (0, 0) where colours or coordinates are
  // missing) and drops the triangles; written in place.
  void SetVertices(std::span<const Vector3> positions, std::span<const Color> colors,
                   std::span<const Vector2> uv) {
    mVerts.resize(positions.size());
    mIndices.clear();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      UIVertex& v = mVerts[i];
      v.position = positions[i];
      v.color = i < colors.size() ? colors[i] : Color::white();
      v.uv0 = i < uv.size() ? uv[i] : Vector2();
    }
  }
  void AddIndices(std::span<const int> indices) {
    mIndices.insert(mIndices.end(), indices.begin(), indices.end());
  }
  // Four corners in order around the quad: two triangles.
  void AddQuad(Vector2 posMin, Vector2 posMax, Color color, Vector2 uvMin, Vector2 uvMax) {
    const int start = currentVertCount();
    AddVert({posMin.x, posMin.y, 0}, color, {uvMin.x, uvMin.y});
    AddVert({posMin.x, posMax.y, 0}, color, {uvMin.x, uvMax.y});
    AddVert({posMax.x, posMax.y, 0}, color, {uvMax.x, uvMax.y});
    AddVert({posMax.x, posMin.y, 0}, color, {uvMax.x, uvMin.y});
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
  }
  void AddQuad(const Vector3 (&pos)[4], Color color, const Vector3 (&uv)[4]) {
    const int start = currentVertCount();
    for (int i = 0; i < 4; ++i) AddVert(pos[i], color, {uv[i].x, uv[i].y});
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
  }

 private:
  std::vector<UIVertex> mVerts;
  std::vector<int> mIndices;
};

}  // namespace engine
