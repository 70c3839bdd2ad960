#pragma once
// The mesh a UI graphic fills: vertices (position in the graphic's local space, colour, first
// texture coordinate) and triangle indices. Clearing keeps the capacity, so refilling a mesh of
// the same size allocates nothing.

#include <cstdint>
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
    mIndexSource = 0;
    mAttributeSource = {};
  }
  int currentVertCount() const { return static_cast<int>(mVerts.size()); }
  int currentIndexCount() const { return static_cast<int>(mIndices.size()); }
  const std::vector<UIVertex>& vertices() const { return mVerts; }
  const std::vector<int>& indices() const { return mIndices; }

  void AddVert(Vector3 position, Color color, Vector2 uv0) {
    mAttributeSource = {};
    mVerts.push_back({position, color, uv0});
  }
  void AddTriangle(int a, int b, int c) {
    mIndexSource = 0;
    mIndices.push_back(a);
    mIndices.push_back(b);
    mIndices.push_back(c);
  }
  // Replaces the vertices by the lists' (white and (0, 0) where colours or coordinates are
  // missing) and drops the triangles; written in place.
  void SetVertices(std::span<const Vector3> positions, std::span<const Color> colors,
                   std::span<const Vector2> uv) {
    mIndices.clear();
    mIndexSource = 0;
    ReplaceVertices(positions, colors, uv);
  }
  // The same, keeping the triangles (and their source).
  void ReplaceVertices(std::span<const Vector3> positions, std::span<const Color> colors,
                       std::span<const Vector2> uv) {
    const std::size_t n = positions.size();
    mAttributeSource = {};
    mVerts.resize(n);
    UIVertex* to = mVerts.data();
    if (colors.size() >= n && uv.size() >= n) {
      // The usual case, every list complete: one pass with no per-vertex checks.
      for (std::size_t i = 0; i < n; ++i) to[i] = {positions[i], colors[i], uv[i]};
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      UIVertex& v = to[i];
      v.position = positions[i];
      v.color = i < colors.size() ? colors[i] : Color::white();
      v.uv0 = i < uv.size() ? uv[i] : Vector2();
    }
  }
  void AddIndices(std::span<const int> indices) {
    mIndexSource = 0;
    mIndices.insert(mIndices.end(), indices.begin(), indices.end());
  }
  // A tag its filler gives the triangles, naming what they were made from; any change of the
  // triangles drops it (0).
  std::uint64_t indexSource() const { return mIndexSource; }
  void set_indexSource(std::uint64_t source) { mIndexSource = source; }
  // The same for the vertices' colours and texture coordinates ({0, 0} for none), dropped by any
  // change of the vertices but ReplacePositions.
  struct AttributeSource {
    std::uint64_t colors = 0, uv = 0;
    friend bool operator==(const AttributeSource&, const AttributeSource&) = default;
  };
  const AttributeSource& attributeSource() const { return mAttributeSource; }
  void set_attributeSource(AttributeSource source) { mAttributeSource = source; }
  // New positions for the vertices there are, keeping colours, coordinates and triangles. False
  // (nothing changed) for another count.
  bool ReplacePositions(std::span<const Vector3> positions) {
    if (positions.size() != mVerts.size()) return false;
    UIVertex* to = mVerts.data();
    for (std::size_t i = 0; i < positions.size(); ++i) to[i].position = positions[i];
    return true;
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
  std::uint64_t mIndexSource = 0;
  AttributeSource mAttributeSource;
};

}  // namespace engine
