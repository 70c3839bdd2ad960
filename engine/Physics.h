#pragma once
// Ray casts and box queries against the running colliders, and the physics step.
//
// The physics step runs once per fixed step, right after FixedUpdate (World::Step):
//   1. every rigid body of an active object takes its forces into its velocity and moves
//      (Rigidbody.h);
//   2. the running colliders are paired: a pair is two colliders at least one of which is a
//      trigger and at least one of which has a rigid body attached (on its object or an
//      ancestor; two colliders of the same body never pair), whose shapes overlap;
//   3. contacts are reported: first an exit for each contact of the last step that is not a pair
//      now (the shapes parted, or a collider stopped running or was destroyed, however briefly,
//      since), in the order the contacts began; then for each pair, in the order its colliders
//      started to run, an enter when it is new or a stay when it was a contact at the last step.
//      Each report goes to the running behaviours of the first collider's object (other = the
//      second collider), then of the second's (other = the first), in component order. A
//      collider being destroyed still reaches the other side as other, and hears nothing itself.
// The reports may change anything; pairs are found before the first one is made, and what the
// reports change is seen at the next step.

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

  // The physics step of one fixed step of dt seconds (World::Step runs it).
  static void Simulate(float dt);
  // Trigger contacts kept from the last step.
  static int contactCount();
  // Forgets every contact (a new World).
  static void ResetContacts();
};

}  // namespace engine
