// Mesh::CombineMeshes: sub-meshes of several meshes into one.
#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Mesh.h"

namespace engine {

void Mesh::CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes, bool useMatrices) {
  if (!mReadable) return RefuseAccess("vertices");
  // Which sources count, and which channels any of them carries.
  std::size_t vertexTotal = 0, used = 0;
  bool anyNormals = false, anyColors = false, anyUv = false;
  // Why a source is left out, or null.
  auto fault = [this](const CombineInstance& c) -> const char* {
    if (!c.mesh || c.mesh->IsDestroyed()) return "has a null mesh";
    if (c.mesh == this) return "is the mesh being combined into";
    if (!c.mesh->mReadable) return "has a mesh that is not readable";
    if (c.subMeshIndex < 0 || c.subMeshIndex >= c.mesh->subMeshCount()) return "has an invalid sub-mesh index";
    return nullptr;
  };
  for (std::size_t i = 0; i < combine.size(); ++i) {
    const CombineInstance& c = combine[i];
    if (const char* why = fault(c)) {
      Debug::LogError("Combine mesh instance " + std::to_string(i) + " " + why + ".");
      continue;
    }
    ++used;
    vertexTotal += c.mesh->mVertices.size();
    anyNormals |= !c.mesh->mNormals.empty();
    anyColors |= !c.mesh->mColors.empty();
    anyUv |= !c.mesh->mUv.empty();
  }

  Clear(true);
  mVertices.reserve(vertexTotal);
  if (anyNormals) mNormals.reserve(vertexTotal);
  if (anyColors) mColors.reserve(vertexTotal);
  if (anyUv) mUv.reserve(vertexTotal);
  mSubMeshes.resize(mergeSubMeshes ? 1 : std::max<std::size_t>(used, 1));
  std::size_t target = 0;
  for (std::size_t i = 0; i < combine.size(); ++i) {
    const CombineInstance& c = combine[i];
    if (fault(c)) continue;
    const Mesh& src = *c.mesh;
    const int base = static_cast<int>(mVertices.size());
    if (useMatrices) {
      for (const Vector3& v : src.mVertices) mVertices.push_back(c.transform.MultiplyPoint3x4(v));
    } else {
      mVertices.insert(mVertices.end(), src.mVertices.begin(), src.mVertices.end());
    }
    const std::size_t n = src.mVertices.size();
    if (anyNormals) {
      if (src.mNormals.empty()) {
        mNormals.insert(mNormals.end(), n, Vector3());
      } else if (useMatrices) {
        for (const Vector3& v : src.mNormals) mNormals.push_back(c.transform.MultiplyVector(v).normalized());
      } else {
        mNormals.insert(mNormals.end(), src.mNormals.begin(), src.mNormals.end());
      }
    }
    if (anyColors) {
      if (src.mColors.empty()) {
        mColors.insert(mColors.end(), n, Color::white());
      } else {
        mColors.insert(mColors.end(), src.mColors.begin(), src.mColors.end());
      }
    }
    if (anyUv) {
      if (src.mUv.empty()) {
        mUv.insert(mUv.end(), n, Vector2());
      } else {
        mUv.insert(mUv.end(), src.mUv.begin(), src.mUv.end());
      }
    }
    std::vector<int>& to = mSubMeshes[mergeSubMeshes ? 0 : target++];
    const std::vector<int>& from = src.mSubMeshes[static_cast<std::size_t>(c.subMeshIndex)];
    if (base == 0) {
      to.insert(to.end(), from.begin(), from.end());
    } else {
      for (int index : from) to.push_back(index + base);
    }
  }
  if (!mVertices.empty()) mLayout |= kPosition;
  if (anyNormals) mLayout |= kNormal;
  if (anyColors) mLayout |= kColor;
  if (anyUv) mLayout |= kTexCoord0;
  RecalculateBounds();
}

}  // namespace engine
