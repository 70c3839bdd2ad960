/*
 * Answers ray and box queries by walking the running colliders in order, dropping those off the
 * layer mask before the costlier geometry test. The two ray casts share that test but differ in
 * when they stop: one ends once its buffer is full, the other visits every collider to find the
 * nearest hit.
 */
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
    // The hits kept are the first found, not the nearest.
    if (count == results.size()) break;
    const GameObject* go = c->gameObject();
    // Layer 5 tests bit 32 of the mask; & 31 keeps the shift within an int's width.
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
    // found is checked first, so the caller's old distance never counts. On a tie the earlier
    // collider stays, and a miss leaves hit untouched.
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


std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, const Quaternion& orientation,
                                           int layerMask) {
  ENGINE_ASSERT_MAIN_THREAD();
  std::vector<Collider*> out;
  const OrientedBox query = OrientedBox::FromRotation(center, halfExtents, orientation);
  for (Collider* c : Collider::Running()) {
    const GameObject* go = c->gameObject();
    if (!go || (layerMask & (1 << (go->layer() & 31))) == 0) continue;
    // Compares the collider's bounds, not its shape, so a collider can be returned though only its
    // bounds reach the box.
    if (BoxesOverlap(OrientedBox::FromBounds(c->bounds()), query)) out.push_back(c);
  }
  return out;
}

}  // namespace engine
