/*
 * Builds the disc as a fan: vertex 0 is the centre, vertices 1..count lie on the rim, and wedge i
 * joins the centre to rim vertices i + 1 and i + 2.
 */
#include "render/XMeshUtility.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/XLog.h"

std::shared_ptr<engine::Mesh> XMeshUtility::CreateCircleMesh(const std::string& name, float radius, int triangleCnt,
                                                             bool showHalf) {
  // Scripts write the count: clamp the low end and refuse what 16-bit indices cannot address.
  const int count = triangleCnt < 0 ? 0 : triangleCnt;
  // The centre takes one vertex, so 65534 wedges is the largest count accepted.
  if (count + 1 > 65535) {
    XLog::LogError("XMeshUtility.CreateCircleMesh | triangle count ", count, " needs more than 65535 vertices");
    return nullptr;
  }
  auto mesh = engine::Mesh::Create();
  mesh->set_name(name);
  std::vector<engine::Vector3> verts(static_cast<std::size_t>(count) + 1);
  std::vector<engine::Vector2> uv(verts.size());
  uv[0] = {0.5f, 0.5f};
  if (count > 0) {
    const auto step = static_cast<float>(2.0 * std::numbers::pi / count);
    for (int i = 0; i < count; ++i) {
      const float a = step * static_cast<float>(i);
      const float c = std::cos(a), s = std::sin(a);
      verts[static_cast<std::size_t>(i) + 1] = {c * radius, s * radius, 0};
      uv[static_cast<std::size_t>(i) + 1] = {c * 0.5f + 0.5f, s * 0.5f + 0.5f};
    }
  }
  // The zeros already give each wedge its centre corner, and leave a wedge skipped by showHalf as
  // the empty triangle 0, 0, 0.
  std::vector<int> tris(static_cast<std::size_t>(count) * 3, 0);
  for (int i = 0; i < count; ++i) {
    if (showHalf && i % 2 == 0) continue;
    // The last wedge closes on rim vertex 1: with count 4, i = 3 would give 5 and wraps to 1.
    const int next = i + 2 > count ? 1 : i + 2;
    tris[static_cast<std::size_t>(i) * 3 + 1] = next;
    tris[static_cast<std::size_t>(i) * 3 + 2] = i + 1;
  }
  mesh->set_vertices(std::move(verts));
  mesh->set_uv(std::move(uv));
  mesh->set_triangles(std::move(tris));
  mesh->UploadMeshData(true);
  return mesh;
}
