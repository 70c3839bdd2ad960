#pragma once
// What the road builders share: a vertex record, a source mesh prepared for bending along a way
// (transformed once, its extent along the way measured) and the operations that place a vertex
// in a way sample point's frame. A source vertex has x along the way and its cross-section in
// the y-z plane (y up, z to the left of travel); bending drops x, scales and rolls the section
// and stands it across the point's tangent. Main thread only; not visible to scripts.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/XWayCurvePath.h"
#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

struct XWayMeshVert {
  XWayMeshVert(engine::Vector3 pos, engine::Vector3 normal) : vertPos(pos), vertNormal(normal) {}
  XWayMeshVert(engine::Vector3 pos, engine::Vector3 normal, engine::Vector2 uv)
      : vertPos(pos), vertNormal(normal), vertUV(uv) {}
  XWayMeshVert(const XWayMeshVert& that) = default;
  XWayMeshVert& operator=(const XWayMeshVert& that) = default;
  void CopyFrom(const XWayMeshVert& that) { *this = that; }

  engine::Vector3 vertPos{};
  engine::Vector3 vertNormal{};  // not necessarily of unit length
  engine::Vector2 vertUV{};      // texture channel 0
};

// A road's 2D cross-section: x across the road, y up; each vertex carries its texture u.
struct XWayMeshExtrusShape2D {
  struct ShapeVert2D {
    engine::Vector2 point{};
    engine::Vector2 normal{};
    float uvX = 0;
  };
  XWayMeshExtrusShape2D() { SetExtrusShapeToPlane(); }
  // Two vertices, (-0.5, 0) and (0.5, 0), normals (0.5, 0.5), u 0 and 1.
  void SetExtrusShapeToPlane();
  bool IsValidExtrusShape2D() const { return shapeVerts.size() > 1; }

  std::vector<ShapeVert2D> shapeVerts;
};

enum class XWayMeshBendMode : int32_t { None = 0, Once = 1, Repeat = 2, Stretch = 3 };

class XWayMeshBended {
 public:
  static std::shared_ptr<XWayMeshBended> NewWayMeshBended(std::shared_ptr<engine::Mesh> mesh);
  // False for a missing mesh, and with an error line for one whose vertex and normal counts
  // differ.
  static bool IsValidMesh(const engine::Mesh* m);
  // Transforms the source's vertices, flips the triangles of a mirrored transform, measures the
  // extent along x. Always true.
  bool RebuildMeshBended();

  // Same source mesh object and equal offset, rotation and scale under the engine's tolerances;
  // a missing record equals only a missing one.
  static bool Equals(const XWayMeshBended* a, const XWayMeshBended* b);
  friend bool operator==(const XWayMeshBended& a, const XWayMeshBended& b) { return Equals(&a, &b); }

  engine::Vector3 meshOffset{};
  engine::Vector3 meshScale{1, 1, 1};
  engine::Quaternion meshRotate = engine::Quaternion::identity();
  std::shared_ptr<engine::Mesh> meshSrc;  // the scene's, never modified
  std::vector<int32_t> bendedTriangles;
  std::vector<XWayMeshVert> bendedVerts;
  float bendedMinX = 0;
  float bendedMaxX = 0;
  float bendedSizeX = 0;  // the length of one copy along the way
};

class XWayMeshUtility {
 public:
  // The mesh's triangle list with the first two indices of every triangle swapped.
  static std::vector<int32_t> GetMeshTriangleReversed(const engine::Mesh& mesh);
  // Rotated, then scaled component by component (normals too, not renormalised), then offset;
  // each step only when it is not the identity.
  static XWayMeshVert GetMeshVertBendedByMesh(engine::Vector3 vertPos, engine::Vector3 vertNormal,
                                              engine::Vector3 offset, engine::Vector3 scale,
                                              const engine::Quaternion& rotate);
  // The section vertex stood in the y-z plane: position (0, y, -x), normal likewise, uv (uvX, uvY).
  static XWayMeshVert GetMeshVertByShape2D(const XWayMeshExtrusShape2D::ShapeVert2D& shapeVert, float uvY);
  static XWayMeshVert GetMeshVertBendedByKeyPoint(const XWayMeshVert& vertSrc, const XWayCurveMetaPoint& keyPoint);
  // The section scaled (y by kpScale.y, z by kpScale.x, x dropped), rolled about x, then turned
  // by kpRotation after -90 degrees about y and moved to kpPos; the texture coordinate kept.
  static XWayMeshVert GetMeshVertBendedByParam(const XWayMeshVert& vertSrc, engine::Vector3 kpPos,
                                               engine::Vector2 kpScale, float kpRoll,
                                               const engine::Quaternion& kpRotation);

  // Writes meshDest: the index format, positions, normals, texture channels 0 to 7 and the
  // triangles, each from its sequence, or where a sequence is null from meshSrc (or left empty
  // without one); then bounds and tangents (never normals). The index format is meshSrc's (16-bit
  // without one), and 32-bit once the vertices pass what 16-bit indices hold. meshNotReadWrite
  // uploads the data and releases the readable copy.
  static void MeshModify(bool meshNotReadWrite, const engine::Mesh* meshSrc, engine::Mesh& meshDest,
                         const std::vector<int32_t>* triangles, const std::vector<engine::Vector3>* vertices,
                         const std::vector<engine::Vector3>* normals, const std::vector<engine::Vector2>* uv,
                         const std::vector<engine::Vector2>* uv2 = nullptr,
                         const std::vector<engine::Vector2>* uv3 = nullptr,
                         const std::vector<engine::Vector2>* uv4 = nullptr,
                         const std::vector<engine::Vector2>* uv5 = nullptr,
                         const std::vector<engine::Vector2>* uv6 = nullptr,
                         const std::vector<engine::Vector2>* uv7 = nullptr,
                         const std::vector<engine::Vector2>* uv8 = nullptr);
};
