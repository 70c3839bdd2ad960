/*
 * Stores the collider's paths and tests points against them. OverlapPoint() moves the world point
 * into path space once, then counts the paths that contain it.
 */
#include "engine/PolygonCollider2D.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {
namespace {

// Even-odd crossing test; a point on an edge counts by the half-open rule of the crossings.
bool InsidePath(const std::vector<Vector2>& path, Vector2 p) {
  bool inside = false;
  const std::size_t n = path.size();
  if (n < 3) return false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vector2 a = path[i], b = path[j];
    // The first condition also rules out level edges, so the division is never by zero. For the
    // default square and p = (0, 0), only the right edge crosses beyond p, at x = 0.5: one flip,
    // inside.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

void PolygonCollider2D::set_pathCount(int count) {
  // Growing adds empty paths, which contain no point; shrinking drops the last ones. A negative
  // count is ignored.
  if (count >= 0) mPaths.resize(static_cast<std::size_t>(count));
}

std::vector<Vector2> PolygonCollider2D::GetPath(int index) const {
  if (index < 0 || index >= pathCount()) return {};
  return mPaths[static_cast<std::size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
  if (index < 0 || index >= pathCount()) return;
  mPaths[static_cast<std::size_t>(index)] = std::move(points);
}

const std::vector<Vector2>& PolygonCollider2D::points() const {
  // Static, so the returned reference stays valid when there are no paths.
  static const std::vector<Vector2> kNone;
  return mPaths.empty() ? kNone : mPaths.front();
}

bool PolygonCollider2D::OverlapPoint(Vector2 worldPoint) const {
  if (!isActiveAndEnabled()) return false;
  const Transform* t = transform();
  if (!t) return false;
  const Vector3 local3 = t->InverseTransformPoint({worldPoint.x, worldPoint.y, t->position().z});
  const Vector2 local = Vector2(local3.x, local3.y) - mOffset;
  int inside = 0;
  for (const auto& path : mPaths)
    if (InsidePath(path, local)) ++inside;
  // A point in a hole is inside both outline and hole: 2, so no overlap.
  return inside % 2 == 1;
}

std::shared_ptr<Component> PolygonCollider2D::Clone() const {
  auto c = std::make_shared<PolygonCollider2D>();
  c->mOffset = mOffset;
  c->mPaths = mPaths;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
