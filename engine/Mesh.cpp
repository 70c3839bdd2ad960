#include "engine/Mesh.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine {

void Mesh::set_vertices(std::vector<Vector3> vertices) {
  if (!mReadable) return RefuseAccess("vertices");
  mVertices = std::move(vertices);
  VerticesChanged();
}

void Mesh::SetVertices(std::span<const Vector3> vertices) {
  if (!mReadable) return RefuseAccess("vertices");
  mVertices.assign(vertices.begin(), vertices.end());
  VerticesChanged();
}

void Mesh::VerticesChanged() {
  const std::size_t n = mVertices.size();
  if (n) mLayout |= kPosition;
  auto fit = [n](auto& list) {
    if (list.size() != n) list.clear();
  };
  fit(mUv), fit(mUv2), fit(mUv3), fit(mUv4), fit(mColors), fit(mNormals), fit(mTangents), fit(mBoneWeights);
  for (auto& sub : mSubMeshes) {
    if (!CheckTriangles(sub)) sub.clear();
  }
  RecalculateBounds();
}

bool Mesh::CheckWrite(std::size_t count, const char* what) const {
  if (!mReadable) {
    RefuseAccess(what);
    return false;
  }
  if (count != 0 && count != mVertices.size()) {
    Debug::LogError(std::string("Mesh.") + what +
                    " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    return false;
  }
  return true;
}

void Mesh::RefuseAccess(const char* what) const {
  Debug::LogError(std::string("Not allowed to access ") + what + " on mesh '" + name() +
                  "' (isReadable is false; Read/Write must be enabled in import settings)");
}

void Mesh::set_bindposes(std::vector<Matrix4x4> poses) {
  if (!mReadable) return RefuseAccess("bindposes");
  mBindPoses = std::move(poses);
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
  if (markNoLongerReadable) mReadable = false;
}

void Mesh::set_subMeshCount(int count) { mSubMeshes.resize(static_cast<std::size_t>(std::max(count, 1))); }

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  if (!mReadable) {
    RefuseAccess("triangles");
    return all;
  }
  for (const auto& sub : mSubMeshes) all.insert(all.end(), sub.begin(), sub.end());
  return all;
}

bool Mesh::CheckTriangles(std::span<const int> triangles) const {
  if (triangles.size() % 3 != 0) return false;
  const int n = vertexCount();
  return std::all_of(triangles.begin(), triangles.end(), [n](int i) { return i >= 0 && i < n; });
}

bool Mesh::set_triangles(std::vector<int> triangles) {
  if (!mReadable) {
    RefuseAccess("triangles");
    return false;
  }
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
  if (!mReadable) {
    RefuseAccess("triangles");
    return {};
  }
  if (submesh < 0 || submesh >= subMeshCount()) return {};
  return mSubMeshes[static_cast<std::size_t>(submesh)];
}

bool Mesh::CheckSubMesh(int submesh) const {
  if (!mReadable) {
    RefuseAccess("triangles");
    return false;
  }
  if (submesh < 0 || submesh >= subMeshCount()) {
    Debug::LogError("Failed setting triangles. Submesh index " + std::to_string(submesh) +
                    " is out of bounds.");
    return false;
  }
  return true;
}

namespace {
void LogBadTriangles() {
  Debug::LogError(
      "Failed setting triangles. Some indices are referencing out of bounds vertices or the count is not a "
      "multiple of 3.");
}
}  // namespace

bool Mesh::SetTriangles(std::vector<int> triangles, int submesh) {
  if (!CheckSubMesh(submesh)) return false;
  if (!CheckTriangles(triangles)) {
    LogBadTriangles();
    return false;
  }
  mSubMeshes[static_cast<std::size_t>(submesh)] = std::move(triangles);
  RecalculateBounds();
  return true;
}

bool Mesh::SetTriangles(std::span<const int> triangles, int submesh) {
  if (!CheckSubMesh(submesh)) return false;
  if (!CheckTriangles(triangles)) {
    LogBadTriangles();
    return false;
  }
  // The bounds follow the vertices, which have not changed.
  mSubMeshes[static_cast<std::size_t>(submesh)].assign(triangles.begin(), triangles.end());
  return true;
}

bool Mesh::BeginBake() {
  if (!mReadable) {
    RefuseAccess("vertices");
    return false;
  }
  mUv2.clear(), mUv3.clear(), mUv4.clear();
  mNormals.clear();
  mTangents.clear();
  mBoneWeights.clear();
  mBindPoses.clear();
  mSubMeshes.resize(1);
  return true;
}

void Mesh::FinishBake(Vector3 lo, Vector3 hi) {
  mLayout |= kPosition | kColor | kTexCoord0;
  mBounds = Bounds();
  if (!mVertices.empty()) mBounds.SetMinMax(lo, hi);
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
  if (!mReadable) return RefuseAccess("normals");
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

void Mesh::Clear(bool keepVertexLayout) {
  if (!mReadable) return RefuseAccess("vertices");
  mVertices.clear();
  mUv.clear(), mUv2.clear(), mUv3.clear(), mUv4.clear();
  mColors.clear();
  mNormals.clear();
  mTangents.clear();
  mBoneWeights.clear();
  mBindPoses.clear();
  // The first sub-mesh keeps its room, so a mesh refilled each frame allocates nothing.
  mSubMeshes.resize(1);
  mSubMeshes.front().clear();
  mBounds = Bounds();
  if (!keepVertexLayout) mLayout = 0;
}

}  // namespace engine
