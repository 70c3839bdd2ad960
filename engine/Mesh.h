#pragma once
// A mesh: vertex positions with optional per-vertex channels (eight texture coordinate sets,
// colours, normals, tangents, bone weights), bind poses, and index triangles in one or more
// sub-meshes; its bounds follow the vertices. Indices are 16- or 32-bit (16 by default): a
// 16-bit mesh holds at most 65,536 vertices (indices 0 to 65,535).
//
// Uploading with the system copy released makes the mesh unreadable: its data stays for drawing
// (the device copy), but every read and write of it from outside refuses with an error.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace engine {

// Four bone indices and their weights for one vertex.
enum class IndexFormat { UInt16 = 0, UInt32 = 1 };

struct BoneWeight {
  int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
  float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
  int boneIndex(int i) const { return i == 0 ? boneIndex0 : i == 1 ? boneIndex1 : i == 2 ? boneIndex2 : boneIndex3; }
  int& boneIndex(int i) { return i == 0 ? boneIndex0 : i == 1 ? boneIndex1 : i == 2 ? boneIndex2 : boneIndex3; }
  float weight(int i) const { return i == 0 ? weight0 : i == 1 ? weight1 : i == 2 ? weight2 : weight3; }
  friend bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

class Mesh;

// One source of a combine: a sub-mesh of a mesh and the matrix that places it.
struct CombineInstance {
  Mesh* mesh = nullptr;
  int subMeshIndex = 0;
  Matrix4x4 transform = Matrix4x4::identity();
};

class Mesh : public Object {
 public:
  // The vertex channels a mesh can carry (its vertex layout is the set it has carried).
  enum Channel : unsigned {
    kPosition = 1u << 0, kNormal = 1u << 1, kTangent = 1u << 2, kColor = 1u << 3,
    kTexCoord0 = 1u << 4, kTexCoord1 = 1u << 5, kTexCoord2 = 1u << 6, kTexCoord3 = 1u << 7,
    kBoneWeights = 1u << 8, kTexCoord4 = 1u << 9, kTexCoord5 = 1u << 10, kTexCoord6 = 1u << 11,
    kTexCoord7 = 1u << 12,
  };
  static constexpr int kTexCoordSets = 8;
  static constexpr unsigned kTexCoordBits[kTexCoordSets] = {kTexCoord0, kTexCoord1, kTexCoord2, kTexCoord3,
                                                            kTexCoord4, kTexCoord5, kTexCoord6, kTexCoord7};
  static constexpr int kMaxUInt16Vertices = 65536;

  Mesh() = default;
  static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

  const std::vector<Vector3>& vertices() const { return Read(mVertices, "vertices"); }
  // New vertices; per-vertex lists of another length are dropped, and triangles that refer to
  // vertices that are gone are removed. Bounds are recalculated.
  void set_vertices(std::vector<Vector3> vertices);
  // The per-vertex lists must be empty or as long as the vertices; false (and an error, nothing
  // changed) otherwise.
  const std::vector<Vector2>& uv() const { return Read(mUv, "uv"); }
  bool set_uv(std::vector<Vector2> uv) { return Write(mUv, std::move(uv), "uv", kTexCoord0); }
  const std::vector<Vector2>& uv2() const { return Read(mUv2, "uv2"); }
  bool set_uv2(std::vector<Vector2> uv) { return Write(mUv2, std::move(uv), "uv2", kTexCoord1); }
  const std::vector<Vector2>& uv3() const { return Read(mUv3, "uv3"); }
  bool set_uv3(std::vector<Vector2> uv) { return Write(mUv3, std::move(uv), "uv3", kTexCoord2); }
  const std::vector<Vector2>& uv4() const { return Read(mUv4, "uv4"); }
  bool set_uv4(std::vector<Vector2> uv) { return Write(mUv4, std::move(uv), "uv4", kTexCoord3); }
  const std::vector<Vector2>& uv5() const { return Read(mUv5, "uv5"); }
  bool set_uv5(std::vector<Vector2> uv) { return Write(mUv5, std::move(uv), "uv5", kTexCoord4); }
  const std::vector<Vector2>& uv6() const { return Read(mUv6, "uv6"); }
  bool set_uv6(std::vector<Vector2> uv) { return Write(mUv6, std::move(uv), "uv6", kTexCoord5); }
  const std::vector<Vector2>& uv7() const { return Read(mUv7, "uv7"); }
  bool set_uv7(std::vector<Vector2> uv) { return Write(mUv7, std::move(uv), "uv7", kTexCoord6); }
  const std::vector<Vector2>& uv8() const { return Read(mUv8, "uv8"); }
  bool set_uv8(std::vector<Vector2> uv) { return Write(mUv8, std::move(uv), "uv8", kTexCoord7); }
  // A texture coordinate set by its channel, 0 to 7 (uv is 0, uv2 is 1, ...); a channel outside
  // that range is an error (empty, or false and nothing changed).
  const std::vector<Vector2>& GetUVs(int channel) const;
  bool SetUVs(int channel, std::vector<Vector2> uv);
  const std::vector<Color>& colors() const { return Read(mColors, "colors"); }
  bool set_colors(std::vector<Color> colors) { return Write(mColors, std::move(colors), "colors", kColor); }
  const std::vector<Vector3>& normals() const { return Read(mNormals, "normals"); }
  bool set_normals(std::vector<Vector3> normals) {
    return Write(mNormals, std::move(normals), "normals", kNormal);
  }
  const std::vector<Vector4>& tangents() const { return Read(mTangents, "tangents"); }
  bool set_tangents(std::vector<Vector4> tangents) {
    return Write(mTangents, std::move(tangents), "tangents", kTangent);
  }
  const std::vector<BoneWeight>& boneWeights() const { return Read(mBoneWeights, "boneWeights"); }
  bool set_boneWeights(std::vector<BoneWeight> weights) {
    return Write(mBoneWeights, std::move(weights), "boneWeights", kBoneWeights);
  }
  // One per bone of the renderer that draws the mesh: the inverse of the bone's matrix relative
  // to the mesh at binding time.
  const std::vector<Matrix4x4>& bindposes() const { return Read(mBindPoses, "bindposes"); }
  void set_bindposes(std::vector<Matrix4x4> poses);
  int vertexCount() const { return static_cast<int>(mVertices.size()); }

  // Copying forms of the setters above, with the same checks: they refill the lists in place,
  // so a mesh refilled every frame at the same size allocates nothing.
  void SetVertices(std::span<const Vector3> vertices);
  bool SetColors(std::span<const Color> colors) { return Write(mColors, colors, "colors", kColor); }
  bool SetUVs(std::span<const Vector2> uv) { return Write(mUv, uv, "uv", kTexCoord0); }
  bool SetTriangles(std::span<const int> triangles, int submesh);
  // Copies the vertices into `out` (empty when unreadable).
  void GetVertices(std::vector<Vector3>& out) const { out.assign(vertices().begin(), vertices().end()); }

  // Replaces the mesh by the sources' sub-meshes: vertices, normals and tangents (through each
  // source's matrix when useMatrices), colours and all eight texture coordinate sets (white and
  // zero where some sources have them and others not), and the triangles with each source's
  // indices offset by the vertices before it, merged into one sub-mesh or one sub-mesh per
  // source. A source that is missing, unreadable, this mesh itself or names a sub-mesh it lacks
  // is left out with an error; more vertices than this mesh's index format holds refuse the
  // whole combine (an error, the mesh unchanged). The lists are refilled in place.
  void CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes = true,
                     bool useMatrices = true);

  // A hint that the mesh is refilled often (kept for the device; nothing changes here).
  void MarkDynamic() { mDynamic = true; }
  bool isDynamic() const { return mDynamic; }

  IndexFormat indexFormat() const { return mIndexFormat; }
  // 16-bit indices refuse a mesh of more than 65,536 vertices (an error, nothing changed).
  bool set_indexFormat(IndexFormat format);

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
  void set_bounds(const Bounds& b) { mBounds = b; }
  void RecalculateBounds();
  // Area-weighted vertex normals of the triangles.
  void RecalculateNormals();
  // Tangents from the positions, normals and first texture coordinates (w the handedness of the
  // texture space); triangles with no area in texture space add nothing. Without normals or
  // texture coordinates the tangents are dropped.
  void RecalculateTangents();
  // Drops every vertex, channel, bind pose and triangle. Keeping the vertex layout keeps the
  // set of channels the mesh was made with; otherwise it is forgotten too.
  void Clear(bool keepVertexLayout = true);
  // The channels of the vertex layout (Channel bits).
  unsigned vertexLayout() const { return mLayout; }

  bool isReadable() const { return mReadable; }
  // Sends the data to the device; markNoLongerReadable releases the system copy for good.
  void UploadMeshData(bool markNoLongerReadable);

  // The device's view of the data, for the engine's own drawing: readable or not.
  const std::vector<Vector3>& DeviceVertices() const { return mVertices; }
  const std::vector<Vector2>& DeviceUv() const { return mUv; }
  const std::vector<Vector3>& DeviceNormals() const { return mNormals; }
  const std::vector<Vector2>& DeviceUv(int channel) const { return *UvSet(channel); }
  const std::vector<Color>& DeviceColors() const { return mColors; }
  const std::vector<std::vector<int>>& DeviceSubMeshes() const { return mSubMeshes; }
  // Stamps naming the contents of the sub-meshes, the colours and the first texture coordinates:
  // a fresh stamp is taken at every change of the list, and a copy of a mesh keeps its stamps, so
  // two equal stamps (of one mesh or two) mean equal lists. Never 0. Whoever copies a list can
  // tell by its stamp that the copy is still current.
  std::uint64_t DeviceIndexStamp() const { return mIndexStamp; }
  std::uint64_t DeviceColorStamp() const { return mColorStamp; }
  std::uint64_t DeviceUvStamp() const { return mUvStamp; }

 private:
  // The particle bake refills the lists in place (it keeps them consistent and ends with
  // FinishBake), as the engine's own mesh builders do.
  friend class ParticleSystemRenderer;
  // Keeps positions, colours, first texture coordinates and the first sub-mesh (with their
  // room); drops every other list and sub-mesh. False (and the access error) when unreadable.
  bool BeginBake();
  // The bake's vertices lie in the box lo..hi (ignored without vertices).
  void FinishBake(Vector3 lo, Vector3 hi);
  static std::uint64_t NewStamp() { return gStamps.fetch_add(1, std::memory_order_relaxed) + 1; }
  void IndicesChanged() { mIndexStamp = NewStamp(); }
  // The stamps of the channels in `channels` (Channel bits) that carry one.
  void ChannelsChanged(unsigned channels) {
    if (channels & kColor) mColorStamp = NewStamp();
    if (channels & kTexCoord0) mUvStamp = NewStamp();
  }

  template <class T>
  const std::vector<T>& Read(const std::vector<T>& v, const char* what) const {
    if (mReadable) return v;
    RefuseAccess(what);
    static const std::vector<T> kNone;
    return kNone;
  }
  template <class T>
  bool Write(std::vector<T>& to, std::vector<T> from, const char* what, unsigned channel) {
    if (!CheckWrite(from.size(), what)) return false;
    if (!from.empty()) mLayout |= channel;
    to = std::move(from);
    ChannelsChanged(channel);
    return true;
  }
  template <class T>
  bool Write(std::vector<T>& to, std::span<const T> from, const char* what, unsigned channel) {
    if (!CheckWrite(from.size(), what)) return false;
    if (!from.empty()) mLayout |= channel;
    to.assign(from.begin(), from.end());
    ChannelsChanged(channel);
    return true;
  }
  void VerticesChanged();
  bool CheckWrite(std::size_t count, const char* what) const;
  // The set of the channel (0 to 7); null outside.
  std::vector<Vector2>* UvSet(int channel);
  const std::vector<Vector2>* UvSet(int channel) const;
  bool FitsIndexFormat(std::size_t vertexCount, const char* what) const;
  static bool FitsIndexFormat(std::size_t vertexCount, const char* what, IndexFormat format);
  void RefuseAccess(const char* what) const;
  bool CheckTriangles(std::span<const int> triangles) const;
  bool CheckSubMesh(int submesh) const;

  std::vector<Vector3> mVertices;
  std::vector<Vector2> mUv, mUv2, mUv3, mUv4;
  std::vector<Vector2> mUv5, mUv6, mUv7, mUv8;
  std::vector<Color> mColors;
  std::vector<Vector3> mNormals;
  std::vector<Vector4> mTangents;
  std::vector<BoneWeight> mBoneWeights;
  std::vector<Matrix4x4> mBindPoses;
  std::vector<std::vector<int>> mSubMeshes{std::vector<int>{}};
  Bounds mBounds;
  unsigned mLayout = 0;
  bool mReadable = true;
  bool mDynamic = false;
  IndexFormat mIndexFormat = IndexFormat::UInt16;
  static inline std::atomic<std::uint64_t> gStamps{0};
  std::uint64_t mIndexStamp = NewStamp(), mColorStamp = NewStamp(), mUvStamp = NewStamp();
  // While the stamp is mQuadStamp, the first sub-mesh holds the bake's quad pattern for mQuads
  // quads (it depends on the count alone, so a bake of as many quads need not write it again).
  std::uint64_t mQuadStamp = 0;
  std::size_t mQuads = 0;
  // What the last combine made from one source (sub-mesh mCombinedSubMesh; -1 when it had not
  // one source): while a list's stamp is the first of its pair, it is what that combine made from
  // the source's list at the second.
  struct CombinedFrom {
    std::uint64_t mine = 0, source = 0;
    bool Holds(std::uint64_t myStamp, std::uint64_t sourceStamp) const {
      return mine == myStamp && source == sourceStamp;
    }
  };
  CombinedFrom mCombinedIndices, mCombinedColors, mCombinedUv;
  int mCombinedSubMesh = -1;
};

}  // namespace engine
