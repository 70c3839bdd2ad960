// Mesh::CombineMeshes: sub-meshes of several meshes into one.
#include <algorithm>
#include <string>

#include "engine/Affine3x4.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Mesh.h"

namespace engine {

// Works in two passes over combine. The first checks the sources, counts their vertices and notes
// which channels occur; the second copies each source behind the previous one, with base as the
// running vertex offset. Both passes must skip the same sources, or the lists sized between them
// would not match what is written.
void Mesh::CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes, bool useMatrices) {
  if (!mReadable) return RefuseAccess("vertices");
  // Which sources count, and which channels any of them carries.
  std::size_t vertexTotal = 0, used = 0;
  const CombineInstance* first = nullptr;
  bool anyNormals = false, anyColors = false, anyTangents = false;
  bool anyUv[kTexCoordSets] = {};
  // Why a source is left out, or null.
  auto fault = [this](const CombineInstance& c) -> const char* {
    // The null test comes first because the later ones read through c.mesh. This mesh cannot be
    // its own source, as its lists are resized before the sources are copied.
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
      // A rejected source is logged and left out; the others are still combined.
      continue;
    }
    if (used++ == 0) first = &c;
    // The source's whole vertex list counts, whichever sub-mesh is chosen: a mesh of 100 vertices
    // listed twice for two sub-meshes adds 200.
    vertexTotal += c.mesh->mVertices.size();
    anyNormals |= !c.mesh->mNormals.empty();
    anyColors |= !c.mesh->mColors.empty();
    anyTangents |= !c.mesh->mTangents.empty();
    for (int set = 0; set < kTexCoordSets; ++set) anyUv[set] |= !c.mesh->UvSet(set)->empty();
  }
  // Up to here nothing has been changed, so a refusal leaves the mesh as it was.
  if (!FitsIndexFormat(vertexTotal, "vertices")) return;

  // Sized, not cleared first: combining the same sizes again writes over the lists without a
  // fill or an allocation.
  mBoneWeights.clear();
  mBindPoses.clear();
  mVertices.resize(vertexTotal);
  // An optional channel is either empty or as long as the vertex list; sources lacking it get
  // filler values below.
  mNormals.resize(anyNormals ? vertexTotal : 0);
  mColors.resize(anyColors ? vertexTotal : 0);
  mTangents.resize(anyTangents ? vertexTotal : 0);
  for (int set = 0; set < kTexCoordSets; ++set) UvSet(set)->resize(anyUv[set] ? vertexTotal : 0);
  // With one source, a list that the last combine made from the same source's list, neither
  // changed since (their stamps say so), stays as it is.
  const CombineInstance* only = used == 1 ? first : nullptr;
  // mCombinedSubMesh is -1 unless the last combine had exactly one source, and no valid index
  // equals that. mergeSubMeshes need not be compared, since one source gives one sub-mesh either
  // way.
  const bool sameSource = only && mCombinedSubMesh == only->subMeshIndex;
  const bool keepIndices = sameSource && mCombinedIndices.Holds(mIndexStamp, only->mesh->mIndexStamp);
  const bool keepColors = sameSource && mCombinedColors.Holds(mColorStamp, only->mesh->mColorStamp);
  const bool keepUv = sameSource && mCombinedUv.Holds(mUvStamp, only->mesh->mUvStamp);
  if (!keepIndices) {
    // At least one sub-mesh remains even when no source was usable.
    mSubMeshes.resize(mergeSubMeshes ? 1 : std::max<std::size_t>(used, 1));
    for (auto& sub : mSubMeshes) sub.clear();
  }
  std::size_t base = 0, target = 0;
  // The box of the placed vertices, taken as they are placed.
  Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), hi = -lo;
  for (const CombineInstance& c : combine) {
    if (fault(c)) continue;
    const Mesh& src = *c.mesh;
    const std::size_t n = src.mVertices.size();
    if (useMatrices) {
      Affine3x4(c.transform).PlaceAll(src.mVertices.data(), mVertices.data() + base, n, lo, hi);
    } else {
      std::copy(src.mVertices.begin(), src.mVertices.end(),
                mVertices.begin() + static_cast<std::ptrdiff_t>(base));
    }
    // base is captured by value, so the helper is made anew for each source and points at that
    // source's first slot.
    auto at = [base](auto& list) { return list.begin() + static_cast<std::ptrdiff_t>(base); };
    if (anyNormals) {
      if (src.mNormals.empty()) {
        std::fill_n(at(mNormals), n, Vector3());
      } else if (useMatrices) {
        // Scale in the matrix can change a normal's length, so each is normalized again.
        for (std::size_t i = 0; i < n; ++i)
          mNormals[base + i] = c.transform.MultiplyVector(src.mNormals[i]).normalized();
      } else {
        std::copy(src.mNormals.begin(), src.mNormals.end(), at(mNormals));
      }
    }
    if (anyColors && !keepColors) {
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
          // Only x, y and z form the direction; w is carried over untouched.
          mTangents[base + i] = {d.x, d.y, d.z, t.w};
        }
      } else {
        std::copy(src.mTangents.begin(), src.mTangents.end(), at(mTangents));
      }
    }
    // The stamp covers set 0 alone, so the other sets are copied every time.
    for (int set = keepUv ? 1 : 0; set < kTexCoordSets; ++set) {
      if (!anyUv[set]) continue;
      std::vector<Vector2>& to = *UvSet(set);
      const std::vector<Vector2>& from = *src.UvSet(set);
      if (from.empty()) {
        std::fill_n(at(to), n, Vector2());
      } else {
        std::copy(from.begin(), from.end(), at(to));
      }
    }
    // Advanced before the index step can be skipped, which is why the offset below subtracts n
    // again.
    base += n;
    if (keepIndices) continue;
    // Merged sources all append to sub-mesh 0; otherwise each used source takes the next one.
    std::vector<int>& to = mSubMeshes[mergeSubMeshes ? 0 : target++];
    const std::vector<int>& from = src.mSubMeshes[static_cast<std::size_t>(c.subMeshIndex)];
    const int offset = static_cast<int>(base - n);
    if (offset == 0) {
      to.insert(to.end(), from.begin(), from.end());
    } else {
      // Indices move by the vertices placed before this source: after one of 4 vertices, index 2
      // becomes 6.
      for (int index : from) to.push_back(index + offset);
    }
  }
  if (!keepIndices) IndicesChanged();
  if (!keepColors) ChannelsChanged(kColor);
  if (!keepUv) ChannelsChanged(kTexCoord0);
  // The stamps are recorded after the change calls above, so they describe the lists as this
  // combine leaves them.
  mCombinedSubMesh = only ? only->subMeshIndex : -1;
  if (only) {
    mCombinedIndices = {mIndexStamp, only->mesh->mIndexStamp};
    mCombinedColors = {mColorStamp, only->mesh->mColorStamp};
    mCombinedUv = {mUvStamp, only->mesh->mUvStamp};
  }
  if (!mVertices.empty()) mLayout |= kPosition;
  if (anyNormals) mLayout |= kNormal;
  if (anyColors) mLayout |= kColor;
  if (anyTangents) mLayout |= kTangent;
  for (int set = 0; set < kTexCoordSets; ++set)
    if (anyUv[set]) mLayout |= kTexCoordBits[set];
  if (useMatrices) {
    mBounds = Bounds();
    // With no vertices lo and hi are still infinite, so the default box is kept.
    if (!mVertices.empty()) mBounds.SetMinMax(lo, hi);
  } else {
    RecalculateBounds();
  }
}

}  // namespace engine
