/*
 * Turns source meshes and 2D cross-sections into vertices standing at the sample points of a way,
 * and writes finished vertex lists into an engine mesh. A source mesh is transformed once by
 * RebuildMeshBended, whose results are stale after a change to the source, offset, scale or
 * rotation until it runs again. A cross-section vertex enters through GetMeshVertByShape2D
 * instead. Both yield a XWayMeshVert that GetMeshVertBendedByKeyPoint moves into a point's frame,
 * and MeshModify ends the path by filling the destination mesh.
 */
#include "ai/XWayMesh.h"

#include <cmath>
#include <limits>
#include <utility>

#include "foundation/XLog.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

void XWayMeshExtrusShape2D::SetExtrusShapeToPlane() {
  shapeVerts = {{{-0.5f, 0}, {0.5f, 0.5f}, 0}, {{0.5f, 0}, {0.5f, 0.5f}, 1}};
}

std::shared_ptr<XWayMeshBended> XWayMeshBended::NewWayMeshBended(std::shared_ptr<engine::Mesh> mesh) {
  auto b = std::make_shared<XWayMeshBended>();
  b->meshSrc = std::move(mesh);
  return b;
}

bool XWayMeshBended::IsValidMesh(const engine::Mesh* m) {
  if (!m) return false;
  if (m->vertices().size() != m->normals().size()) {
    XLog::LogError("src mesh verts and normals not same count | ", m->name());
    return false;
  }
  return true;
}

bool XWayMeshBended::RebuildMeshBended() {
  // An odd number of negative scale factors mirrors the mesh and turns its triangles inside out,
  // so their winding is flipped back. Scale (-1, 1, 1) counts 1 and flips; (-1, -1, 1) counts 2,
  // which is only a half turn, and keeps the order.
  const int negatives = (meshScale.x < 0) + (meshScale.y < 0) + (meshScale.z < 0);
  bendedTriangles.clear();
  bendedVerts.clear();
  // Seeded inside out so that the first vertex sets both ends. With no vertices the seeds remain
  // and bendedSizeX overflows to infinity rather than being 0.
  bendedMinX = std::numeric_limits<float>::max();
  bendedMaxX = -std::numeric_limits<float>::max();
  if (meshSrc) {
    if (negatives % 2 == 1) {
      bendedTriangles = XWayMeshUtility::GetMeshTriangleReversed(*meshSrc);
    } else {
      std::vector<int> t = meshSrc->triangles();
      bendedTriangles.assign(t.begin(), t.end());
    }
    const std::vector<Vector3>& positions = meshSrc->vertices();
    const std::vector<Vector3>& normals = meshSrc->normals();
    bendedVerts.reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
      // A vertex without a normal gets a zero one, so bendedVerts keeps one entry per source
      // position and the triangle indices still fit.
      const Vector3 n = i < normals.size() ? normals[i] : Vector3{};
      bendedVerts.push_back(
          XWayMeshUtility::GetMeshVertBendedByMesh(positions[i], n, meshOffset, meshScale, meshRotate));
      bendedMinX = std::fmin(bendedMinX, bendedVerts.back().vertPos.x);
      bendedMaxX = std::fmax(bendedMaxX, bendedVerts.back().vertPos.x);
    }
  }
  bendedSizeX = std::fabs(bendedMaxX - bendedMinX);
  return true;
}

bool XWayMeshBended::Equals(const XWayMeshBended* a, const XWayMeshBended* b) {
  if (!a || !b) return a == b;
  // Only the inputs are compared, so two records can be equal although just one of them has been
  // rebuilt.
  return a->meshSrc == b->meshSrc && a->meshOffset == b->meshOffset && a->meshRotate == b->meshRotate &&
         a->meshScale == b->meshScale;
}

std::vector<int32_t> XWayMeshUtility::GetMeshTriangleReversed(const engine::Mesh& mesh) {
  std::vector<int> src = mesh.triangles();
  std::vector<int32_t> out(src.begin(), src.end());
  if (out.size() <= 2) return out;
  // Triangle (0, 1, 2) becomes (1, 0, 2), which faces the other way and still covers the same
  // vertices.
  for (size_t i = 0; i + 1 < out.size(); i += 3) std::swap(out[i], out[i + 1]);
  return out;
}

XWayMeshVert XWayMeshUtility::GetMeshVertBendedByMesh(Vector3 vertPos, Vector3 vertNormal, Vector3 offset,
                                                      Vector3 scale, const Quaternion& rotate) {
  // Rotation comes first, so the scale acts on the way's axes and not on the mesh's own. A vertex
  // that the rotation brings to x = 2 ends at x = 6 under scale (3, 1, 1), before the offset.
  if (!(rotate == Quaternion::identity())) {
    vertPos = rotate * vertPos;
    vertNormal = rotate * vertNormal;
  }
  if (!(scale == Vector3(1, 1, 1))) {
    vertPos = Vector3::Scale(vertPos, scale);
    vertNormal = Vector3::Scale(vertNormal, scale);
  }
  if (!(offset == Vector3{})) vertPos += offset;
  return XWayMeshVert(vertPos, vertNormal);
}

XWayMeshVert XWayMeshUtility::GetMeshVertByShape2D(const XWayMeshExtrusShape2D::ShapeVert2D& shapeVert, float uvY) {
  // Shape x points right while mesh z points left, hence the sign change: the point (0.5, 0)
  // becomes (0, 0, -0.5).
  return XWayMeshVert({0, shapeVert.point.y, -shapeVert.point.x}, {0, shapeVert.normal.y, -shapeVert.normal.x},
                      {shapeVert.uvX, uvY});
}

XWayMeshVert XWayMeshUtility::GetMeshVertBendedByKeyPoint(const XWayMeshVert& vertSrc,
                                                          const XWayCurveMetaPoint& keyPoint) {
  return GetMeshVertBendedByParam(vertSrc, keyPoint.pointPosition, keyPoint.pointScale, keyPoint.pointRoll,
                                  keyPoint.pointRotation());
}

XWayMeshVert XWayMeshUtility::GetMeshVertBendedByParam(const XWayMeshVert& vertSrc, Vector3 kpPos, Vector2 kpScale,
                                                       float kpRoll, const Quaternion& kpRotation) {
  XWayMeshVert v(vertSrc);
  // Scaling precedes the roll, so width and height follow the section's own axes even when it is
  // banked. With width 4, z = -0.5 becomes -2.
  v.vertPos = {0, v.vertPos.y * kpScale.y, v.vertPos.z * kpScale.x};
  // Called per generated vertex: no roll is the exact identity, and the quarter turn is fixed.
  if (kpRoll != 0) {
    const Quaternion roll = Quaternion::AngleAxis(kpRoll, Vector3(1, 0, 0));
    v.vertPos = roll * v.vertPos;
    v.vertNormal = roll * v.vertNormal;
  }
  v.vertPos.x = 0;
  static const Quaternion kQuarterTurn = Quaternion::AngleAxis(-90.0f, Vector3(0, 1, 0));
  // The right-hand factor acts first: the quarter turn brings the way axis x onto z and the left
  // side z onto -x, then kpRotation aligns that frame with the point. Swapping the factors would
  // turn the section about the wrong axis.
  const Quaternion q = kpRotation * kQuarterTurn;
  v.vertPos = q * v.vertPos + kpPos;
  v.vertNormal = q * v.vertNormal;
  return v;
}

void XWayMeshUtility::MeshModify(bool meshNotReadWrite, const engine::Mesh* meshSrc, engine::Mesh& meshDest,
                                 const std::vector<int32_t>* triangles, const std::vector<Vector3>* vertices,
                                 const std::vector<Vector3>* normals, const std::vector<Vector2>* uv,
                                 const std::vector<Vector2>* uv2, const std::vector<Vector2>* uv3,
                                 const std::vector<Vector2>* uv4, const std::vector<Vector2>* uv5,
                                 const std::vector<Vector2>* uv6, const std::vector<Vector2>* uv7,
                                 const std::vector<Vector2>* uv8) {
  const std::vector<Vector2>* uvs[engine::Mesh::kTexCoordSets] = {uv, uv2, uv3, uv4, uv5, uv6, uv7, uv8};
  const engine::IndexFormat format16 = meshSrc ? meshSrc->indexFormat() : engine::IndexFormat::UInt16;
  // An uploaded source keeps only its index format for us: its channels are the device's.
  if (meshSrc && !meshSrc->isReadable()) meshSrc = nullptr;
  // Positions are copied before the destination is cleared, but the other channels are read after
  // it. A source that channels are inherited from must therefore be a different mesh from
  // meshDest.
  std::vector<Vector3> positions = vertices ? *vertices : meshSrc ? meshSrc->vertices() : std::vector<Vector3>{};
  engine::IndexFormat format = format16;
  // A source with 16-bit indices would wrap the indices of a larger result.
  if (positions.size() > static_cast<size_t>(engine::Mesh::kMaxUInt16Vertices)) format = engine::IndexFormat::UInt32;
  // Emptied first, so the format can change whatever the mesh held before.
  meshDest.Clear(false);
  meshDest.set_indexFormat(format);
  meshDest.set_vertices(std::move(positions));
  if (normals) {
    meshDest.set_normals(*normals);
  } else if (meshSrc) {
    meshDest.set_normals(meshSrc->normals());
  }
  for (int c = 0; c < engine::Mesh::kTexCoordSets; ++c) {
    if (uvs[c]) {
      meshDest.SetUVs(c, *uvs[c]);
    } else if (meshSrc) {
      meshDest.SetUVs(c, meshSrc->GetUVs(c));
    }
  }
  if (triangles) {
    meshDest.set_triangles(std::vector<int>(triangles->begin(), triangles->end()));
  } else if (meshSrc) {
    meshDest.set_triangles(meshSrc->triangles());
  }
  meshDest.RecalculateBounds();
  // Tangents derive from the normals and texture coordinates, so this follows both. The upload
  // comes last because it gives up the data these steps read.
  meshDest.RecalculateTangents();
  if (meshNotReadWrite) meshDest.UploadMeshData(true);
}
