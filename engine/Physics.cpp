#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Transform.h"

namespace engine {

Transform* RaycastHit::transform() const {
  Collider* c = collider.Get();
  return c ? c->transform() : nullptr;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance,
                             int layerMask) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (results.empty() || ray.direction == Vector3::zero()) return 0;
  std::size_t count = 0;
  for (Collider* c : Collider::Running()) {
    if (count == results.size()) break;
    const GameObject* go = c->gameObject();
    if (!go || (layerMask & (1 << (go->layer() & 31))) == 0) continue;
    if (auto hit = c->Intersect(ray, maxDistance)) {
      RaycastHit& r = results[count++];
      r.collider = Ref<Collider>(c);
      r.point = hit->point;
      r.normal = hit->normal;
      r.distance = hit->distance;
      r.textureCoord = hit->textureCoord;
    }
  }
  return static_cast<int>(count);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  ENGINE_ASSERT_MAIN_THREAD();
  bool found = false;
  for (Collider* c : Collider::Running()) {
    const GameObject* go = c->gameObject();
    if (!go || (layerMask & (1 << (go->layer() & 31))) == 0) continue;
    if (auto h = c->Intersect(ray, maxDistance); h && (!found || h->distance < hit.distance)) {
      hit.collider = Ref<Collider>(c);
      hit.point = h->point;
      hit.normal = h->normal;
      hit.distance = h->distance;
      hit.textureCoord = h->textureCoord;
      found = true;
    }
  }
  return found;
}

namespace {

// Separating axes between an axis-aligned box and a rotated one.
bool BoxesOverlap(const Bounds& aabb, Vector3 center, Vector3 half, const Quaternion& q) {
  const Vector3 axesA[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
  const Vector3 axesB[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
  const Vector3 ha = aabb.extents;
  const Vector3 d = center - aabb.center;
  auto separated = [&](Vector3 axis) {
    if (axis.sqrMagnitude() < 1e-12f) return false;
    const float ra = std::fabs(axis.x) * ha.x + std::fabs(axis.y) * ha.y + std::fabs(axis.z) * ha.z;
    const float rb = std::fabs(Vector3::Dot(axis, axesB[0])) * half.x +
                     std::fabs(Vector3::Dot(axis, axesB[1])) * half.y +
                     std::fabs(Vector3::Dot(axis, axesB[2])) * half.z;
    return std::fabs(Vector3::Dot(d, axis)) > ra + rb;
  };
  for (const Vector3& a : axesA)
    if (separated(a)) return false;
  for (const Vector3& b : axesB)
    if (separated(b)) return false;
  for (const Vector3& a : axesA)
    for (const Vector3& b : axesB)
      if (separated(Vector3::Cross(a, b))) return false;
  return true;
}

}  // namespace

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, const Quaternion& orientation,
                                           int layerMask) {
  ENGINE_ASSERT_MAIN_THREAD();
  std::vector<Collider*> out;
  for (Collider* c : Collider::Running()) {
    const GameObject* go = c->gameObject();
    if (!go || (layerMask & (1 << (go->layer() & 31))) == 0) continue;
    if (BoxesOverlap(c->bounds(), center, halfExtents, orientation)) out.push_back(c);
  }
  return out;
}

}  // namespace engine
