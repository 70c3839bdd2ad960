/*
 * Turns a source mesh into channel views for merging, kept once per mesh instance id. Normals,
 * tangents, texture sets and colours end up with one entry per vertex: borrowed when the mesh's
 * array has that length, otherwise generated into members. init settles normals and the first
 * texture set before tangents, because GenerateTangents reads both.
 */
#include "render/XSkinnedCombineTypes.h"

#include <cmath>
#include <limits>

#include "foundation/XLog.h"

int XStructBoneBindInfo::GetHashCode() const {
  const int id = bone ? bone->GetInstanceID() % 2147483647 : 0;
  const float e = bindPose(0, 0);
  int whole = 0;
  // Casting NaN or an out-of-range float to int is undefined, so those cases are settled first.
  // 2147483647.0f rounds up to 2147483648, hence the >=.
  if (std::isnan(e))
    whole = 0;
  else if (e >= 2147483647.0f)
    whole = std::numeric_limits<int>::max();
  else if (e <= -2147483648.0f)
    whole = std::numeric_limits<int>::min();
  else
    whole = static_cast<int>(e);
  return id ^ whole;
}

void XSharedMeshChannel::init(const engine::Mesh& mesh) {
  const std::size_t n = mesh.vertices().size();
  arrVertices = mesh.vertices();
  arrTriangles = mesh.triangles();
  if (mesh.normals().size() == n) {
    arrNormals = mesh.normals();
  } else {
    // Normals worked out on a copy, so the source mesh is left as it was.
    engine::Mesh temp;
    temp.set_vertices(mesh.vertices());
    temp.set_subMeshCount(mesh.subMeshCount());
    for (int s = 0; s < mesh.subMeshCount(); ++s) temp.SetTriangles(mesh.GetTriangles(s), s);
    temp.RecalculateNormals();
    // Copied into a member because temp and its arrays end with this block, while the view lives
    // on.
    mOwnNormals = temp.normals();
    arrNormals = mOwnNormals;
  }
  auto half = [&](const std::vector<engine::Vector2>& set) -> std::span<const engine::Vector2> {
    if (set.size() == n) return set;
    // Missing texture sets share this one buffer, filled once per vertex count, so views handed
    // out earlier in init stay valid.
    if (mHalfUv.size() != n) mHalfUv.assign(n, engine::Vector2(0.5f, 0.5f));
    return mHalfUv;
  };
  arrUv0raw = half(mesh.uv());
  if (mesh.tangents().size() == n) {
    arrTangents = mesh.tangents();
  } else {
    // With no texture coordinates every corner holds (0.5, 0.5), so the first triangle has det 0
    // and the tangents come out zero.
    mOwnTangents = GenerateTangents(arrVertices, arrNormals, arrUv0raw, arrTriangles);
    arrTangents = mOwnTangents;
  }
  arrUv0modified = {};
  arrUv2 = half(mesh.uv2());
  arrUv3 = half(mesh.uv3());
  arrUv4 = half(mesh.uv4());
  if (mesh.colors().size() == n) {
    arrColors = mesh.colors();
  } else {
    mWhite.assign(n, engine::Color(1, 1, 1, 1));
    arrColors = mWhite;
  }
  arrBoneWeights = mesh.boneWeights();
  arrBindPoses = mesh.bindposes();
}

std::vector<engine::Vector4> XSharedMeshChannel::GenerateTangents(std::span<const engine::Vector3> positions,
                                                                  std::span<const engine::Vector3> normals,
                                                                  std::span<const engine::Vector2> uv,
                                                                  std::span<const int> triangles) {
  using engine::Vector3;
  const std::size_t n = positions.size();
  std::vector<engine::Vector4> tangents(n);
  std::vector<Vector3> s(n), t(n);
  for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
    const auto a = static_cast<std::size_t>(triangles[k]), b = static_cast<std::size_t>(triangles[k + 1]),
               c = static_cast<std::size_t>(triangles[k + 2]);
    const float s1 = uv[b].x - uv[a].x, t1 = uv[b].y - uv[a].y;
    const float s2 = uv[c].x - uv[a].x, t2 = uv[c].y - uv[a].y;
    const Vector3 e1 = positions[b] - positions[a], e2 = positions[c] - positions[a];
    // Twice the signed texture-space area. Corners (0,0), (1,0), (0,1) give det 1, so sdir is e1
    // and tdir is e2.
    const float det = s1 * t2 - s2 * t1;
    if (det == 0.0f) {
      XLog::LogError(
          "Could not compute tangents. All UVs need to form a valid triangles in UV space. If any UV triangles are "
          "collapsed, tangents cannot be generated.");
      return tangents;
    }
    const float r = 1.0f / det;
    const Vector3 sdir = (e1 * t2 - e2 * t1) * r;
    const Vector3 tdir = (e2 * s1 - e1 * s2) * r;
    for (std::size_t corner : {a, b, c}) s[corner] += sdir, t[corner] += tdir;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 nrm = normals[i];
    // Removes the part of the summed direction that lies along the normal. The w below is -1 where
    // the texture is mirrored.
    const Vector3 tan = (s[i] - nrm * Vector3::Dot(nrm, s[i])).normalized();
    const float w = Vector3::Dot(Vector3::Cross(nrm, s[i]), t[i]) < 0 ? -1.0f : 1.0f;
    tangents[i] = engine::Vector4(tan, w);
  }
  return tangents;
}

XSharedMeshChannel& XSharedMeshCache::GetSharedMeshChannel(const engine::Mesh& mesh) {
  // operator[] inserts a null slot for a new id, which marks the first request. The channel is
  // held by pointer, so returned references survive rehashing, until RemoveAll.
  auto& slot = dictXShareMeshChannel[mesh.GetInstanceID()];
  if (!slot) {
    slot = std::make_unique<XSharedMeshChannel>();
    slot->init(mesh);
  }
  return *slot;
}
