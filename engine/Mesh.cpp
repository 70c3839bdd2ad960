/*
 * Keeps a mesh's lists consistent while callers replace them. Writes from outside pass a check
 * first, then store the list, then renew the stamp that tells holders of copies that it changed.
 * Vertices come first: the other per-vertex lists and the triangles are checked against their
 * count, and replacing the vertices drops whatever no longer fits. Normals and tangents can be
 * derived afterwards, normals before tangents. Refused calls log an error and leave the data as it
 * was.
 */
#include "engine/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace engine {

void Mesh::set_vertices(std::vector<Vector3> vertices) {
  if (!mReadable) return RefuseAccess("vertices");
  // Checked before the move, so a refused list leaves the old vertices and everything tied to them
  // in place.
  if (!FitsIndexFormat(vertices.size(), "vertices")) return;
  mVertices = std::move(vertices);
  VerticesChanged();
}

// The span must not view this mesh's own vertex list, because a vector cannot be assigned from a
// range within itself.
void Mesh::SetVertices(std::span<const Vector3> vertices) {
  if (!mReadable) return RefuseAccess("vertices");
  if (!FitsIndexFormat(vertices.size(), "vertices")) return;
  mVertices.assign(vertices.begin(), vertices.end());
  VerticesChanged();
}

// Has to follow every replacement of mVertices through the setters; it restores the rule that each
// per-vertex list is empty or as long as the vertices.
void Mesh::VerticesChanged() {
  const std::size_t n = mVertices.size();
  if (n) mLayout |= kPosition;
  // Returns true when the list did not match, which tells the caller to renew its stamp. An empty
  // list beside a non-zero count also reports true.
  auto fit = [n](auto& list) {
    if (list.size() == n) return false;
    list.clear();
    return true;
  };
  if (fit(mUv)) ChannelsChanged(kTexCoord0);
  // These sets carry no stamp, so the result of fit is ignored.
  for (int c = 1; c < kTexCoordSets; ++c) fit(*UvSet(c));
  if (fit(mColors)) ChannelsChanged(kColor);
  fit(mNormals), fit(mTangents), fit(mBoneWeights);
  for (auto& sub : mSubMeshes) {
    // One bad index empties the whole sub-mesh: going from 4 vertices to 3 drops all of {0,1,2,
    // 0,2,3}, including the first triangle. The emptied sub-mesh keeps its slot, so the numbers of
    // the others stay valid.
    if (!CheckTriangles(sub)) {
      sub.clear();
      IndicesChanged();
    }
  }
  RecalculateBounds();
}

bool Mesh::CheckWrite(std::size_t count, const char* what) const {
  if (!mReadable) {
    RefuseAccess(what);
    return false;
  }
  // A count of 0 passes for any mesh, which is how a channel is removed.
  if (count != 0 && count != mVertices.size()) {
    Debug::LogError(std::string("Mesh.") + what +
                    " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    return false;
  }
  return true;
}

bool Mesh::FitsIndexFormat(std::size_t vertexCount, const char* what) const {
  return FitsIndexFormat(vertexCount, what, mIndexFormat);
}

// Takes the format as an argument so that set_indexFormat can test a new one before storing it.
bool Mesh::FitsIndexFormat(std::size_t vertexCount, const char* what, IndexFormat format) {
  // Exactly 65536 vertices still fit, as the highest index is then 65535.
  if (format == IndexFormat::UInt32 || vertexCount <= static_cast<std::size_t>(kMaxUInt16Vertices)) return true;
  Debug::LogError(std::string("Mesh.") + what + " is too large. A mesh may not have more than 65536 vertices with " +
                  "16-bit indices (set indexFormat to UInt32 for more).");
  return false;
}

bool Mesh::set_indexFormat(IndexFormat format) {
  if (!FitsIndexFormat(mVertices.size(), "indexFormat", format)) return false;
  mIndexFormat = format;
  return true;
}

std::vector<Vector2>* Mesh::UvSet(int channel) {
  // as_const selects the const overload; without it this function would call itself forever.
  // Casting the const away is valid because the mesh here is not const.
  return const_cast<std::vector<Vector2>*>(std::as_const(*this).UvSet(channel));
}

// Callers with an unchecked channel must test for null; VerticesChanged dereferences directly
// because it passes only 1 to 7.
const std::vector<Vector2>* Mesh::UvSet(int channel) const {
  switch (channel) {
    case 0: return &mUv;
    case 1: return &mUv2;
    case 2: return &mUv3;
    case 3: return &mUv4;
    case 4: return &mUv5;
    case 5: return &mUv6;
    case 6: return &mUv7;
    case 7: return &mUv8;
    default: return nullptr;
  }
}

namespace {
void LogBadChannel(int channel) {
  Debug::LogError("Mesh texture coordinate channel " + std::to_string(channel) + " is out of bounds (0 to 7).");
}
}  // namespace

const std::vector<Vector2>& Mesh::GetUVs(int channel) const {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<Vector2> kNone;
  const std::vector<Vector2>* set = UvSet(channel);
  if (!set) {
    LogBadChannel(channel);
    return kNone;
  }
  return Read(*set, "uv");
}

bool Mesh::SetUVs(int channel, std::vector<Vector2> uv) {
  std::vector<Vector2>* set = UvSet(channel);
  if (!set) {
    LogBadChannel(channel);
    return false;
  }
  // The bits come from a table because they are not consecutive: channel 3 is bit 7 but channel 4
  // is bit 9. The null test above has already proved the index in range.
  return Write(*set, std::move(uv), "uv", kTexCoordBits[channel]);
}

// Only logs; the caller has to return by itself.
void Mesh::RefuseAccess(const char* what) const {
  Debug::LogError(std::string("Not allowed to access ") + what + " on mesh '" + name() +
                  "' (isReadable is false; Read/Write must be enabled in import settings)");
}

void Mesh::set_bindposes(std::vector<Matrix4x4> poses) {
  if (!mReadable) return RefuseAccess("bindposes");
  // Bind poses go by bone, not by vertex, so their count is not compared with the vertices.
  mBindPoses = std::move(poses);
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
  // Nothing here turns the flag back on. The lists are kept, since the Device accessors go on
  // returning them.
  if (markNoLongerReadable) mReadable = false;
}

void Mesh::set_subMeshCount(int count) {
  // At least one sub-mesh remains, which Clear relies on when it takes the front one. The limit
  // comes before the cast, as a negative count would turn into a huge size. Growing adds empty
  // sub-meshes; shrinking drops the last ones with their triangles.
  mSubMeshes.resize(static_cast<std::size_t>(std::max(count, 1)));
  IndicesChanged();
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  if (!mReadable) {
    RefuseAccess("triangles");
    return all;
  }
  // Joins the lists without marking where one sub-mesh ends, so passing the result to
  // set_triangles merges them.
  for (const auto& sub : mSubMeshes) all.insert(all.end(), sub.begin(), sub.end());
  return all;
}

// An empty list passes, even on a mesh without vertices.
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
  IndicesChanged();
  // Replaces any box given through set_bounds.
  RecalculateBounds();
  return true;
}

std::vector<int> Mesh::GetTriangles(int submesh) const {
  if (!mReadable) {
    RefuseAccess("triangles");
    return {};
  }
  // An out-of-range read is silent, while the same index in SetTriangles logs an error.
  if (submesh < 0 || submesh >= subMeshCount()) return {};
  return mSubMeshes[static_cast<std::size_t>(submesh)];
}

// Setting triangles does not add sub-meshes, so set_subMeshCount has to make room first.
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
  IndicesChanged();
  RecalculateBounds();
  return true;
}

// Unlike the vector form, this keeps a box given through set_bounds.
bool Mesh::SetTriangles(std::span<const int> triangles, int submesh) {
  if (!CheckSubMesh(submesh)) return false;
  if (!CheckTriangles(triangles)) {
    LogBadTriangles();
    return false;
  }
  // The bounds follow the vertices, which have not changed.
  mSubMeshes[static_cast<std::size_t>(submesh)].assign(triangles.begin(), triangles.end());
  IndicesChanged();
  return true;
}

// The kept lists still hold their previous contents, so the bake must bring them to matching
// lengths before the mesh is used.
bool Mesh::BeginBake() {
  if (!mReadable) {
    RefuseAccess("vertices");
    return false;
  }
  mUv2.clear(), mUv3.clear(), mUv4.clear();
  mUv5.clear(), mUv6.clear(), mUv7.clear(), mUv8.clear();
  mNormals.clear();
  mTangents.clear();
  mBoneWeights.clear();
  mBindPoses.clear();
  // With one sub-mesh already, nothing changes and the stamp stays, so a quad pattern recorded
  // under mQuadStamp still counts as current.
  if (mSubMeshes.size() != 1) {
    mSubMeshes.resize(1);
    IndicesChanged();
  }
  return true;
}

// Takes the box from the caller, which saves a pass over the vertices. It renews no stamps.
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
  // Starting from the first vertex keeps the origin out: vertices between 5 and 6 would otherwise
  // give a box from 0 to 6.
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
    // Written as i + 2 < size because size - 2 would wrap round for an empty list.
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      const Vector3 a = mVertices[sub[i]], b = mVertices[sub[i + 1]], c = mVertices[sub[i + 2]];
      // Left unnormalized on purpose: its length is twice the triangle's area, so larger triangles
      // weigh more in the sum. Vertices shared by triangles get a blended normal; duplicated ones
      // keep separate normals.
      const Vector3 n = Vector3::Cross(b - a, c - a);
      for (std::size_t k = 0; k < 3; ++k) normals[sub[i + k]] += n;
    }
  }
  for (auto& n : normals) n = n.normalized();
  mNormals = std::move(normals);
}

void Mesh::RecalculateTangents() {
  if (!mReadable) return RefuseAccess("tangents");
  const std::size_t n = mVertices.size();
  // Call RecalculateNormals first when the mesh has no normals, or this only clears the tangents.
  if (n == 0 || mNormals.size() != n || mUv.size() != n) {
    mTangents.clear();
    return;
  }
  std::vector<Vector3> s(n), t(n);
  for (const auto& sub : mSubMeshes) {
    for (std::size_t k = 0; k + 2 < sub.size(); k += 3) {
      const auto a = static_cast<std::size_t>(sub[k]), b = static_cast<std::size_t>(sub[k + 1]),
                 c = static_cast<std::size_t>(sub[k + 2]);
      const float s1 = mUv[b].x - mUv[a].x, t1 = mUv[b].y - mUv[a].y;
      const float s2 = mUv[c].x - mUv[a].x, t2 = mUv[c].y - mUv[a].y;
      const float det = s1 * t2 - s2 * t1;
      // det is twice the signed area in texture space. Zero or a non-finite value would spread
      // infinities or NaN to every triangle sharing these corners.
      if (det == 0.0f || !std::isfinite(det)) continue;
      const Vector3 e1 = mVertices[b] - mVertices[a], e2 = mVertices[c] - mVertices[a];
      const float r = 1.0f / det;
      // Solves e1 = s1*S + t1*T and e2 = s2*S + t2*T for the directions in which u and v grow.
      // With texture corners (0,0), (1,0) and (0,1), det is 1, S is e1 and T is e2.
      const Vector3 sdir = (e1 * t2 - e2 * t1) * r, tdir = (e2 * s1 - e1 * s2) * r;
      for (std::size_t corner : {a, b, c}) s[corner] += sdir, t[corner] += tdir;
    }
  }
  mTangents.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 nrm = mNormals[i];
    // Removes the part along the normal, so the tangent lies in the surface plane.
    const Vector3 tan = (s[i] - nrm * Vector3::Dot(nrm, s[i])).normalized();
    // Mirrored texture coordinates give -1, which lets a reader rebuild the third axis from normal
    // and tangent with the right sign.
    const float w = Vector3::Dot(Vector3::Cross(nrm, s[i]), t[i]) < 0 ? -1.0f : 1.0f;
    mTangents[i] = Vector4(tan, w);
  }
  mLayout |= kTangent;
}

void Mesh::Clear(bool keepVertexLayout) {
  if (!mReadable) return RefuseAccess("vertices");
  mVertices.clear();
  mUv.clear(), mUv2.clear(), mUv3.clear(), mUv4.clear();
  mUv5.clear(), mUv6.clear(), mUv7.clear(), mUv8.clear();
  mColors.clear();
  mNormals.clear();
  mTangents.clear();
  mBoneWeights.clear();
  mBindPoses.clear();
  // The first sub-mesh keeps its room, so a mesh refilled each frame allocates nothing.
  mSubMeshes.resize(1);
  mSubMeshes.front().clear();
  IndicesChanged();
  // Renewed even if the lists were already empty; a needless new stamp costs a fresh copy, a
  // missing one would leave a stale copy in use.
  ChannelsChanged(kColor | kTexCoord0);
  mBounds = Bounds();
  if (!keepVertexLayout) mLayout = 0;
}

}  // namespace engine
