#pragma once
// A mesh: vertex positions with optional texture coordinates, colours and normals, and index
// triangles in one or more sub-meshes; its bounds follow the vertices.

#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace engine {

class Mesh : public Object {
 public:
  Mesh() = default;
  static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

  const std::vector<Vector3>& vertices() const { return mVertices; }
  // New vertices; per-vertex lists of another length are dropped, and triangles that refer to
  // vertices that are gone are removed. Bounds are recalculated.
  void set_vertices(std::vector<Vector3> vertices);
  const std::vector<Vector2>& uv() const { return mUv; }
  // Must be empty or as long as the vertices; false (and an error, nothing changed) otherwise.
  bool set_uv(std::vector<Vector2> uv);
  const std::vector<Color>& colors() const { return mColors; }
  bool set_colors(std::vector<Color> colors);
  const std::vector<Vector3>& normals() const { return mNormals; }
  bool set_normals(std::vector<Vector3> normals);
  int vertexCount() const { return static_cast<int>(mVertices.size()); }

  int subMeshCount() const { return static_cast<int>(mSubMeshes.size()); }
  void set_subMeshCount(int count);
  // Every sub-mesh's indices in order.
  std::vector<int> triangles() const;
  // Makes this the only sub-mesh. The count must be a multiple of 3 and every index must name a
  // vertex; false (and an error, nothing changed) otherwise.
  bool set_triangles(std::vector<int> triangles);
  // The indices of one sub-mesh (empty when out of range).
  std::vector<int> GetTriangles(int submesh) const;
  bool SetTriangles(std::vector<int> triangles, int submesh);

  Bounds bounds() const { return mBounds; }
  void RecalculateBounds();
  // Area-weighted vertex normals of the triangles.
  void RecalculateNormals();
  void Clear();

 private:
  bool CheckTriangles(const std::vector<int>& triangles) const;

  std::vector<Vector3> mVertices;
  std::vector<Vector2> mUv;
  std::vector<Color> mColors;
  std::vector<Vector3> mNormals;
  std::vector<std::vector<int>> mSubMeshes{std::vector<int>{}};
  Bounds mBounds;
};

}  // namespace engine
