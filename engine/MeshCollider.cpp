/*
 * Answers ray hits and world bounds for a mesh placed by a transform. A ray query moves each
 * vertex into the world, then walks the triangles and keeps the nearest front-facing hit. Nothing
 * is cached between calls, so changes to the mesh or transform show in the next query.
 */
#include "engine/MeshCollider.h"

#include <cmath>
#include <vector>

#include "engine/Transform.h"

namespace engine {

std::optional<Collider::Hit> MeshCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Transform* t = transform();
  const Mesh* mesh = sharedMesh();
  if (!t || !mesh) return std::nullopt;
  const std::vector<Vector3>& local = mesh->vertices();
  const std::vector<Vector2>& uv = mesh->uv();
  const std::vector<int> tris = mesh->triangles();
  // The triangles are tested in the world, so the distances are the ray's own.
  std::vector<Vector3> world(local.size());
  for (std::size_t i = 0; i < local.size(); ++i) world[i] = t->TransformPoint(local[i]);

  std::optional<Hit> best;
  // An incomplete last triple is ignored: with 7 indices k takes 0 and 3 and stops at 6.
  for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
    const int ia = tris[k], ib = tris[k + 1], ic = tris[k + 2];
    const Vector3 a = world[static_cast<std::size_t>(ia)], b = world[static_cast<std::size_t>(ib)],
                  c = world[static_cast<std::size_t>(ic)];
    const Vector3 e1 = b - a, e2 = c - a;
    const Vector3 face = Vector3::Cross(e1, e2);
    if (Vector3::Dot(face, ray.direction) >= 0) continue;  // edge-on or seen from behind
    // Moller-Trumbore: the point is a + u * e1 + v * e2 at distance s along the ray.
    const Vector3 p = Vector3::Cross(ray.direction, e2);
    const float det = Vector3::Dot(e1, p);
    // det is the negated Dot tested above, so it is positive here; this drops triangles too small
    // or too nearly edge-on to divide by.
    if (std::fabs(det) < 1e-12f) continue;
    const float inv = 1.0f / det;
    const Vector3 q = ray.origin - a;
    const float u = Vector3::Dot(q, p) * inv;
    if (u < 0 || u > 1) continue;
    const Vector3 r = Vector3::Cross(q, e1);
    const float v = Vector3::Dot(ray.direction, r) * inv;
    if (v < 0 || u + v > 1) continue;
    const float s = Vector3::Dot(e2, r) * inv;
    // Hits behind the origin are dropped, and at equal distance the earlier triangle wins.
    if (s < 0 || s > maxDistance || (best && s >= best->distance)) continue;
    Vector2 tc;
    if (!uv.empty()) {
      const Vector2 ta = uv[static_cast<std::size_t>(ia)], tb = uv[static_cast<std::size_t>(ib)],
                    tcc = uv[static_cast<std::size_t>(ic)];
      // The three weights sum to 1: u = 0.25 and v = 0.25 give 0.5 of ta and 0.25 each of tb and
      // tcc.
      tc = ta * (1 - u - v) + tb * u + tcc * v;
    }
    best = Hit{s, ray.GetPoint(s), face.normalized(), tc};
  }
  return best;
}

Bounds MeshCollider::bounds() const {
  const Transform* t = transform();
  const Mesh* mesh = sharedMesh();
  if (!t || !mesh) return Collider::bounds();
  return TransformedBounds(t->localToWorldMatrix(), mesh->bounds());
}

std::shared_ptr<Component> MeshCollider::Clone() const {
  // The clone shares the mesh with the source; only the pointer is copied.
  auto c = std::make_shared<MeshCollider>();
  c->mMesh = mMesh;
  c->mConvex = mConvex;
  CopyBase(*c);
  return c;
}

}  // namespace engine
