#include "engine/Mesh.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine {

void Mesh::set_vertices(std::vector<Vector3> vertices) {
  mVertices = std::move(vertices);
  const std::size_t n = mVertices.size();
  if (mUv.size() != n) mUv.clear();
  if (mColors.size() != n) mColors.clear();
  if (mNormals.size() != n) mNormals.clear();
  for (auto& sub : mSubMeshes) {
    if (!CheckTriangles(sub)) sub.clear();
  }
  RecalculateBounds();
}

bool Mesh::set_uv(std::vector<Vector2> uv) {
  if (!uv.empty() && uv.size() != mVertices.size()) {
    Debug::LogError(
        "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    return false;
  }
  mUv = std::move(uv);
  return true;
}

bool Mesh::set_colors(std::vector<Color> colors) {
  if (!colors.empty() && colors.size() != mVertices.size()) {
    Debug::LogError(
        "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
        "array.");
    return false;
  }
  mColors = std::move(colors);
  return true;
}

bool Mesh::set_normals(std::vector<Vector3> normals) {
  if (!normals.empty() && normals.size() != mVertices.size()) {
    Debug::LogError(
        "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
        "array.");
    return false;
  }
  mNormals = std::move(normals);
  return true;
}

void Mesh::set_subMeshCount(int count) { mSubMeshes.resize(static_cast<std::size_t>(std::max(count, 1))); }

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& sub : mSubMeshes) all.insert(all.end(), sub.begin(), sub.end());
  return all;
}

bool Mesh::CheckTriangles(const std::vector<int>& triangles) const {
  if (triangles.size() % 3 != 0) return false;
  const int n = vertexCount();
  return std::all_of(triangles.begin(), triangles.end(), [n](int i) { return i >= 0 && i < n; });
}

bool Mesh::set_triangles(std::vector<int> triangles) {
  if (!CheckTriangles(triangles)) {
    Debug::LogError(
        "Failed setting triangles. Some indices are referencing out of bounds vertices or the count is not a "
        "multiple of 3.");
    return false;
  }
  mSubMeshes.assign(1, std::move(triangles));
  RecalculateBounds();
  return true;
}

std::vector<int> Mesh::GetTriangles(int submesh) const {
  if (submesh < 0 || submesh >= subMeshCount()) return {};
  return mSubMeshes[static_cast<std::size_t>(submesh)];
}

bool Mesh::SetTriangles(std::vector<int> triangles, int submesh) {
  if (submesh < 0 || submesh >= subMeshCount()) {
    Debug::LogError("Failed setting triangles. Submesh index " + std::to_string(submesh) +
                    " is out of bounds.");
    return false;
  }
  if (!CheckTriangles(triangles)) {
    Debug::LogError(
        "Failed setting triangles. Some indices are referencing out of bounds vertices or the count is not a "
        "multiple of 3.");
    return false;
  }
  mSubMeshes[static_cast<std::size_t>(submesh)] = std::move(triangles);
  RecalculateBounds();
  return true;
}

void Mesh::RecalculateBounds() {
  if (mVertices.empty()) {
    mBounds = Bounds();
    return;
  }
  Vector3 lo = mVertices.front(), hi = mVertices.front();
  for (const Vector3& v : mVertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  mBounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> normals(mVertices.size());
  for (const auto& sub : mSubMeshes) {
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      const Vector3 a = mVertices[sub[i]], b = mVertices[sub[i + 1]], c = mVertices[sub[i + 2]];
      const Vector3 n = Vector3::Cross(b - a, c - a);
      for (std::size_t k = 0; k < 3; ++k) normals[sub[i + k]] += n;
    }
  }
  for (auto& n : normals) n = n.normalized();
  mNormals = std::move(normals);
}

void Mesh::Clear() {
  mVertices.clear();
  mUv.clear();
  mColors.clear();
  mNormals.clear();
  mSubMeshes.assign(1, {});
  mBounds = Bounds();
}

}  // namespace engine
