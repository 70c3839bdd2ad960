#pragma once
// The records of the skinned mesh combiner: an index list, one combined object's record, a
// (bone, bind pose) pair, and the per-combine cache of source mesh data.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

struct XIntArray {
  std::vector<int> arrInt;
  XIntArray() = default;
  explicit XIntArray(int length) : arrInt(static_cast<std::size_t>(length > 0 ? length : 0), 0) {}
};

// Where one source object lies inside the combined mesh.
class XCacheSkinnedObject {
 public:
  int instID = 0;
  std::string goName;
  int vertIndex = 0;
  int blendShapeIndex = 0;
  int sizeVerts = 0;
  int sizeBlendShapes = 0;
  std::vector<int> arrBonesUsedIndex;
  int lightmapIndex = -1;
  engine::Vector4 lightmapTilingOffset{1, 1, 0, 0};
  engine::Vector3 meshSize{1, 1, 1};
  bool show = true;
  bool invertTriangles = false;
  std::vector<int> arrSubmeshTriangleIndexs;
  std::vector<int> arrSubmeshNumTriagnles;
  std::vector<int> arrTargetSubmeshIndexs;
  std::vector<engine::Rect> arrUVRects;
  std::vector<engine::Rect> arrEncapsulatingRect;
  std::vector<engine::Rect> arrSourceMaterialTiling;
  std::vector<engine::Rect> arrObUVRects;
  bool _bDeletedFlag = false;
  int _triangleIdxAdjustment = 0;
  std::vector<XIntArray> _tmpArrSubmeshTriangles;
  std::vector<engine::Ref<engine::Transform>> _tmpArrCachedBones;
  std::vector<engine::Matrix4x4> _tmpArrCachedBindposes;
  std::vector<engine::BoneWeight> _tmpArrCachedBoneWeights;
  std::vector<int> _tmpArrSourceBonesUsedIndexs;

  // Orders records by their first vertex.
  static int CompareTo(const XCacheSkinnedObject& a, const XCacheSkinnedObject& b) {
    return a.vertIndex - b.vertIndex;
  }
};

struct XStructBoneBindInfo {
  engine::Transform* bone = nullptr;
  engine::Matrix4x4 bindPose;

  friend bool operator==(const XStructBoneBindInfo& a, const XStructBoneBindInfo& b) {
    return a.bone == b.bone && a.bindPose == b.bindPose;
  }
  // The bone's instance id modulo 2147483647, exclusive-or the integer part of element (0, 0):
  // NaN counts as 0 and values past the int range as its nearest end.
  int GetHashCode() const;
};

// The vertex data of one source mesh. Channels the mesh has are views of its own arrays (the
// mesh outlives the combine that reads it); missing ones are filled in here.
class XSharedMeshChannel {
 public:
  std::span<const engine::Vector3> arrVertices;
  std::span<const engine::Vector3> arrNormals;
  std::span<const engine::Vector2> arrUv0raw;
  std::span<const engine::Vector4> arrTangents;
  std::span<const engine::Vector2> arrUv0modified;
  std::span<const engine::Vector2> arrUv2, arrUv3, arrUv4;
  std::span<const engine::Color> arrColors;
  std::span<const engine::BoneWeight> arrBoneWeights;
  std::span<const engine::Matrix4x4> arrBindPoses;
  std::vector<int> arrTriangles;

  void init(const engine::Mesh& mesh);

  // Tangents from positions, normals and texture coordinates, over all the triangles; all zero
  // (and an error) when some triangle has no area in texture space.
  static std::vector<engine::Vector4> GenerateTangents(std::span<const engine::Vector3> positions,
                                                       std::span<const engine::Vector3> normals,
                                                       std::span<const engine::Vector2> uv,
                                                       std::span<const int> triangles);

 private:
  std::vector<engine::Vector3> mOwnNormals;
  std::vector<engine::Vector4> mOwnTangents;
  std::vector<engine::Vector2> mHalfUv;
  std::vector<engine::Color> mWhite;
};

class XSharedMeshCache {
 public:
  std::unordered_map<int, std::unique_ptr<XSharedMeshChannel>> dictXShareMeshChannel;
  // The entry of the mesh, filled on its first request.
  XSharedMeshChannel& GetSharedMeshChannel(const engine::Mesh& mesh);
  void RemoveAll() { dictXShareMeshChannel.clear(); }
};
