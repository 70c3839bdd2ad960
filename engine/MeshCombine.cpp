// Mesh::CombineMeshes: sub-meshes of several meshes into one.
#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Mesh.h"

namespace engine {

namespace {
// A matrix's affine part in locals, so that a loop over many points keeps it in registers (an
// out-of-line call per point would spill everything the loop carries).
struct Affine {
  float a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23;
  explicit Affine(const Matrix4x4& m)
      : a00(m(0, 0)),
        a01(m(0, 1)),
        a02(m(0, 2)),
        a03(m(0, 3)),
        a10(m(1, 0)),
        a11(m(1, 1)),
        a12(m(1, 2)),
        a13(m(1, 3)),
        a20(m(2, 0)),
        a21(m(2, 1)),
        a22(m(2, 2)),
        a23(m(2, 3)) {}
  Vector3 operator()(Vector3 p) const {
    return {a00 * p.x + a01 * p.y + a02 * p.z + a03, a10 * p.x + a11 * p.y + a12 * p.z + a13,
            a20 * p.x + a21 * p.y + a22 * p.z + a23};
  }
};
}  // namespace

void Mesh::CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes, bool useMatrices) {
  if (!mReadable) return RefuseAccess("vertices");
  // Which sources count, and which channels any of them carries.
  std::size_t vertexTotal = 0, used = 0;
  bool anyNormals = false, anyColors = false, anyTangents = false;
  bool anyUv[kTexCoordSets] = {};
  // Why a source is left out, or null.
  auto fault = [this](const CombineInstance& c) -> const char* {
    if (!c.mesh || c.mesh->IsDestroyed()) return "has a null mesh";
    if (c.mesh == this) return "is the mesh being combined into";
    if (!c.mesh->mReadable) return "has a mesh that is not readable";
    if (c.subMeshIndex < 0 || c.subMeshIndex >= c.mesh->subMeshCount())
      return "has an invalid sub-mesh index";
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
    anyTangents |= !c.mesh->mTangents.empty();
    for (int set = 0; set < kTexCoordSets; ++set) anyUv[set] |= !c.mesh->UvSet(set)->empty();
  }
  if (!FitsIndexFormat(vertexTotal, "vertices")) return;

  // Sized, not cleared first: combining the same sizes again writes over the lists without a
  // fill or an allocation.
  mBoneWeights.clear();
  mBindPoses.clear();
  mVertices.resize(vertexTotal);
  mNormals.resize(anyNormals ? vertexTotal : 0);
  mColors.resize(anyColors ? vertexTotal : 0);
  mTangents.resize(anyTangents ? vertexTotal : 0);
  for (int set = 0; set < kTexCoordSets; ++set) UvSet(set)->resize(anyUv[set] ? vertexTotal : 0);
  mSubMeshes.resize(mergeSubMeshes ? 1 : std::max<std::size_t>(used, 1));
  for (auto& sub : mSubMeshes) sub.clear();
  std::size_t base = 0, target = 0;
  // The box of the placed vertices, taken as they are placed.
  Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), hi = -lo;
  for (const CombineInstance& c : combine) {
    if (fault(c)) continue;
    const Mesh& src = *c.mesh;
    const std::size_t n = src.mVertices.size();
    if (useMatrices) {
      const Affine place(c.transform);
      for (std::size_t i = 0; i < n; ++i) {
        const Vector3 v = place(src.mVertices[i]);
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
        mVertices[base + i] = v;
      }
    } else {
      std::copy(src.mVertices.begin(), src.mVertices.end(),
                mVertices.begin() + static_cast<std::ptrdiff_t>(base));
    }
    auto at = [base](auto& list) { return list.begin() + static_cast<std::ptrdiff_t>(base); };
    if (anyNormals) {
      if (src.mNormals.empty()) {
        std::fill_n(at(mNormals), n, Vector3());
      } else if (useMatrices) {
        for (std::size_t i = 0; i < n; ++i)
          mNormals[base + i] = c.transform.MultiplyVector(src.mNormals[i]).normalized();
      } else {
        std::copy(src.mNormals.begin(), src.mNormals.end(), at(mNormals));
      }
    }
    if (anyColors) {
      if (src.mColors.empty()) {
        std::fill_n(at(mColors), n, Color::white());
      } else {
        std::copy(src.mColors.begin(), src.mColors.end(), at(mColors));
      }
    }
    if (anyTangents) {
      if (src.mTangents.empty()) {
        std::fill_n(at(mTangents), n, Vector4());
      } else if (useMatrices) {
        for (std::size_t i = 0; i < n; ++i) {
          const Vector4 t = src.mTangents[i];
          const Vector3 d = c.transform.MultiplyVector({t.x, t.y, t.z}).normalized();
          mTangents[base + i] = {d.x, d.y, d.z, t.w};
        }
      } else {
        std::copy(src.mTangents.begin(), src.mTangents.end(), at(mTangents));
      }
    }
    for (int set = 0; set < kTexCoordSets; ++set) {
      if (!anyUv[set]) continue;
      std::vector<Vector2>& to = *UvSet(set);
      const std::vector<Vector2>& from = *src.UvSet(set);
      if (from.empty()) {
        std::fill_n(at(to), n, Vector2());
      } else {
        std::copy(from.begin(), from.end(), at(to));
      }
    }
    std::vector<int>& to = mSubMeshes[mergeSubMeshes ? 0 : target++];
    const std::vector<int>& from = src.mSubMeshes[static_cast<std::size_t>(c.subMeshIndex)];
    if (base == 0) {
      to.insert(to.end(), from.begin(), from.end());
    } else {
      for (int index : from) to.push_back(index + static_cast<int>(base));
    }
    base += n;
  }
  if (!mVertices.empty()) mLayout |= kPosition;
  if (anyNormals) mLayout |= kNormal;
  if (anyColors) mLayout |= kColor;
  if (anyTangents) mLayout |= kTangent;
  for (int set = 0; set < kTexCoordSets; ++set)
    if (anyUv[set]) mLayout |= kTexCoordBits[set];
  if (useMatrices) {
    mBounds = Bounds();
    if (!mVertices.empty()) mBounds.SetMinMax(lo, hi);
  } else {
    RecalculateBounds();
  }
}

}  // namespace engine
