#include "ai/XWayMesh.h"

#include <cmath>
#include <limits>
#include <utility>

#include "foundation/XLog.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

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
  const int negatives = (meshScale.x < 0) + (meshScale.y < 0) + (meshScale.z < 0);
  bendedTriangles.clear();
  bendedVerts.clear();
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
  return a->meshSrc == b->meshSrc && a->meshOffset == b->meshOffset && a->meshRotate == b->meshRotate &&
         a->meshScale == b->meshScale;
}

std::vector<int32_t> XWayMeshUtility::GetMeshTriangleReversed(const engine::Mesh& mesh) {
  std::vector<int> src = mesh.triangles();
  std::vector<int32_t> out(src.begin(), src.end());
  if (out.size() <= 2) return out;
  for (size_t i = 0; i + 1 < out.size(); i += 3) std::swap(out[i], out[i + 1]);
  return out;
}

XWayMeshVert XWayMeshUtility::GetMeshVertBendedByMesh(Vector3 vertPos, Vector3 vertNormal, Vector3 offset,
                                                      Vector3 scale, const Quaternion& rotate) {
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

XWayMeshVert XWayMeshUtility::GetMeshVertBendedByKeyPoint(const XWayMeshVert& vertSrc,
                                                          const XWayCurveMetaPoint& keyPoint) {
  return GetMeshVertBendedByParam(vertSrc, keyPoint.pointPosition, keyPoint.pointScale, keyPoint.pointRoll,
                                  keyPoint.pointRotation());
}

XWayMeshVert XWayMeshUtility::GetMeshVertBendedByParam(const XWayMeshVert& vertSrc, Vector3 kpPos, Vector2 kpScale,
                                                       float kpRoll, const Quaternion& kpRotation) {
  XWayMeshVert v(vertSrc);
  v.vertPos = {0, v.vertPos.y * kpScale.y, v.vertPos.z * kpScale.x};
  const Quaternion roll = Quaternion::AngleAxis(kpRoll, Vector3(1, 0, 0));
  v.vertPos = roll * v.vertPos;
  v.vertNormal = roll * v.vertNormal;
  v.vertPos.x = 0;
  const Quaternion q = kpRotation * Quaternion::AngleAxis(-90.0f, Vector3(0, 1, 0));
  v.vertPos = q * v.vertPos + kpPos;
  v.vertNormal = q * v.vertNormal;
  return v;
}
