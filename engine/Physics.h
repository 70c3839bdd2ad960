#pragma once
// Ray casts against the running colliders.

#include <span>
#include <vector>

#include "engine/Collider.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"

namespace engine {

class Transform;

// One hit of a ray; an empty record has no collider.
struct RaycastHit {
  Ref<Collider> collider;
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  // The texture coordinate at the point, from a mesh collider's mesh; (0, 0) for other colliders.
  Vector2 textureCoord;
  Transform* transform() const;
};

class Physics {
 public:
  // Every layer but "Ignore Raycast" (2).
  static constexpr int DefaultRaycastLayers = ~(1 << 2);
  static constexpr int AllLayers = -1;

  // Stores the hits of the colliders on the layers of layerMask that the ray enters within
  // maxDistance into results, as many as fit, in no particular order, and returns that number.
  // The records past the number are left as they were. Triggers are hit too.
  static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results,
                             float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers);
  // The nearest hit.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers);
  // The running colliders on the layers of layerMask whose bounds overlap the box (centre, half
  // extents, rotation), in the order they started to run.
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, const Quaternion& orientation,
                                           int layerMask = AllLayers);
};

}  // namespace engine
