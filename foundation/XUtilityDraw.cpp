// XUtility's debug lines, editor gizmos and the two quad meshes.
#include <cmath>

#include "engine/DebugDraw.h"
#include "engine/Mesh.h"
#include "foundation/XUtility.h"

using engine::Color;
using engine::Vector3;

void XUtility::UDrawRay(Vector3 start, Vector3 dir, Color color, float duration) {
  engine::Debug::DrawRay(start, dir, color, duration);
}

void XUtility::UDrawLine(Vector3 start, Vector3 end, Color color, float duration) {
  engine::Debug::DrawLine(start, end, color, duration);
}

void XUtility::UDrawRect(Vector3 v1, Vector3 v2, Vector3 v3, Vector3 v4, Color color, float duration) {
  UDrawLine(v1, v2, color, duration);
  UDrawLine(v2, v3, color, duration);
  UDrawLine(v3, v4, color, duration);
  UDrawLine(v4, v1, color, duration);
}

// Draws a square in the plane y = 0, whatever vCenter.y is, with rectRadius as half the side. A
// centre at x = 5, z = 5 and a radius of 2 give corners between 3 and 7 on both axes.
void XUtility::UDrawRectByPosHoldY(Vector3 vCenter, float rectRadius, Color color, float duration) {
  const float x = vCenter.x, z = vCenter.z, r = rectRadius;
  UDrawRect({x - r, 0, z - r}, {x + r, 0, z - r}, {x + r, 0, z + r}, {x - r, 0, z + r}, color, duration);
}

// Draws at y = 0 with gridRadius as the full spacing between lines. They start at the left and
// bottom edges, and the last may fall short of the far edge: a width of 10 with a spacing of 3
// gives n = 3, so lines at offsets 0, 3, 6 and 9.
void XUtility::UDrawGrid(float gridRadius, Vector3 vLeftTop, Vector3 vLeftBottom, Vector3 vRightTop,
                         Vector3 vRightBottom, Color color, float duration) {
  if (!(gridRadius > 0)) return;  // no step: no grid (and no endless loop)
  // Bounded like any outside input: a grid finer than this is no debug picture.
  constexpr double kMaxLines = 100000;
  // The counts stay in double until they pass the range test, because converting an infinite, NaN
  // or oversized value to int is undefined. Each direction is tested separately, so a negative
  // extent drops only its own lines.
  const double n = std::floor((vRightTop.x - vLeftTop.x) / gridRadius);
  const double m = std::floor((vLeftTop.z - vLeftBottom.z) / gridRadius);
  if (n >= 0 && n <= kMaxLines) {
    for (int i = 0; i <= static_cast<int>(n); ++i) {
      const float x = vLeftTop.x + static_cast<float>(i) * gridRadius;
      UDrawLine({x, 0, vLeftTop.z}, {x, 0, vLeftBottom.z}, color, duration);
    }
  }
  if (m >= 0 && m <= kMaxLines) {
    for (int i = 0; i <= static_cast<int>(m); ++i) {
      const float z = vLeftBottom.z + static_cast<float>(i) * gridRadius;
      UDrawLine({vLeftBottom.x, 0, z}, {vRightBottom.x, 0, z}, color, duration);
    }
  }
}

void XUtility::GizmosDrawSphere(Vector3 center, float radius, Color color, float offsetY, bool bWire) {
  engine::Gizmos::set_color(color);
  center.y += offsetY;
  if (bWire) {
    engine::Gizmos::DrawWireSphere(center, radius);
  } else {
    engine::Gizmos::DrawSphere(center, radius);
  }
}

void XUtility::GizmosDrawWireCube(Vector3 center, Vector3 size, Color color, float offsetY) {
  engine::Gizmos::set_color(color);
  center.y += offsetY;
  engine::Gizmos::DrawWireCube(center, size);
}

void XUtility::GizmosDrawLine(Vector3 v1, Vector3 v2, Color color, float offsetY) {
  engine::Gizmos::set_color(color);
  v1.y += offsetY;
  v2.y += offsetY;
  engine::Gizmos::DrawLine(v1, v2);
}

void XUtility::GizmosDrawRect(Vector3 v1, Vector3 v2, Vector3 v3, Vector3 v4, Color color, float offsetY) {
  GizmosDrawLine(v1, v2, color, offsetY);
  GizmosDrawLine(v2, v3, color, offsetY);
  GizmosDrawLine(v3, v4, color, offsetY);
  GizmosDrawLine(v4, v1, color, offsetY);
}

// Builds the circle in the XZ plane from 30 slices along x, each adding one chord on either side
// of the centre, 60 lines in all. With radius 15 a slice is 1 wide, and the first runs from
// half-chord 0 to sqrt(225 - 196), about 5.4.
void XUtility::GizmosDrawCircle(Vector3 center, float radius, Color color, float offsetY) {
  constexpr int kSteps = 30;
  const float step = 2 * radius / kSteps;
  auto halfChord = [&](float x) {
    const float dx = x - center.x;
    const float d = radius * radius - dx * dx;
    return std::sqrt(d > 0 ? d : 0.0f);  // the last x may pass the rim by a rounding error
  };
  for (int i = 0; i < kSteps; ++i) {
    const float x0 = center.x - radius + static_cast<float>(i) * step;
    // Computed like x0 of the next slice, so neighbouring chords share an end point and leave no
    // gap.
    const float x1 = center.x - radius + static_cast<float>(i + 1) * step;
    const float h0 = halfChord(x0), h1 = halfChord(x1);
    GizmosDrawLine({x0, center.y, center.z + h0}, {x1, center.y, center.z + h1}, color, offsetY);
    GizmosDrawLine({x0, center.y, center.z - h0}, {x1, center.y, center.z - h1}, color, offsetY);
  }
}

std::shared_ptr<engine::Mesh> XUtility::CreateRectMesh(const std::string& name) {
  auto mesh = engine::Mesh::Create();
  mesh->set_name(name);
  mesh->set_vertices({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
  // Here u grows with z and v with x: the corner at +x, -z gets (0, 1).
  mesh->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Both triangles are wound so that the cross product (second - first) x (third - first) points
  // to +y.
  mesh->set_triangles({0, 2, 1, 0, 3, 2});
  return mesh;
}

std::shared_ptr<engine::Mesh> XUtility::CreateMeshQuadPlane() { return CreateRectMesh("QuadPlane"); }
