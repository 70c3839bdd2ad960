#pragma once
// Colliders that rays can hit and that touch each other: boxes, spheres and capsules, placed by
// their object's transform (scale included). A collider takes part while it is enabled and its
// object active.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/CollisionShapes.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace engine {

class Rigidbody;

// A collider's place in the world as one of the two shape kinds of the overlap tests.
struct ColliderShape {
  bool isBox = true;
  OrientedBox box;
  CapsuleShape capsule;
};

class Collider : public Behaviour {
 public:
  ~Collider() override;

  bool isTrigger() const { return mIsTrigger; }
  void set_isTrigger(bool t) { mIsTrigger = t; }

  struct Hit {
    float distance;
    Vector3 point;
    Vector3 normal;
    Vector2 textureCoord;  // where the collider's mesh has texture coordinates; else (0, 0)
    Hit(float d, Vector3 p, Vector3 n, Vector2 uv = {})
        : distance(d), point(p), normal(n), textureCoord(uv) {}
  };
  // Where the ray enters this collider within maxDistance; none when it misses, or starts inside.
  virtual std::optional<Hit> Intersect(const Ray& ray, float maxDistance) const = 0;
  // The world-space box around the collider (a point at its object for shapes without extent).
  virtual Bounds bounds() const;

  // The shape the overlap tests use; colliders without one of their own stand in by their bounds.
  virtual ColliderShape worldShape() const;
  // Whether the two colliders' shapes overlap (touching counts).
  static bool Overlap(const Collider& a, const Collider& b);

  // The rigid body on this object or the nearest ancestor, or null.
  Rigidbody* attachedRigidbody() const;

  // Colliders taking part now, in the order they started to.
  static std::vector<Collider*> Running();
  // The same into a list the caller keeps (emptied first), so a per-step caller allocates nothing.
  static void CollectRunning(std::vector<Collider*>& out);
  // Counts the times this collider started to take part: a contact seen under an earlier count
  // ended when the collider stopped, however briefly.
  std::uint64_t runCount() const { return mRunCount; }

 protected:
  Collider() = default;
  void EngineRunningChanged(bool running) override;
  void CopyBase(Collider& to) const;

 private:
  friend class Physics;
  bool mIsTrigger = false;
  std::uint64_t mRunCount = 0;
  int mStepIndex = -1;  // the physics step's scratch: its place among the running colliders
};

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return mCenter; }
  void set_center(Vector3 c) { mCenter = c; }
  Vector3 size() const { return mSize; }
  void set_size(Vector3 s) { mSize = s; }
  std::optional<Hit> Intersect(const Ray& ray, float maxDistance) const override;
  Bounds bounds() const override;
  ColliderShape worldShape() const override;

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  Vector3 mCenter;
  Vector3 mSize = Vector3::one();
};

class SphereCollider : public Collider {
 public:
  Vector3 center() const { return mCenter; }
  void set_center(Vector3 c) { mCenter = c; }
  float radius() const { return mRadius; }
  void set_radius(float r) { mRadius = r; }
  std::optional<Hit> Intersect(const Ray& ray, float maxDistance) const override;
  Bounds bounds() const override;
  ColliderShape worldShape() const override;

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  Vector3 mCenter;
  float mRadius = 0.5f;
};

// A cylinder of the given height (end to end, caps included) along one local axis (direction
// 0 x, 1 y, 2 z) with half-sphere caps. Scaled as the engine scales capsules: the height by the
// scale along its axis, the radius by the largest scale of the other two.
class CapsuleCollider : public Collider {
 public:
  Vector3 center() const { return mCenter; }
  void set_center(Vector3 c) { mCenter = c; }
  float radius() const { return mRadius; }
  void set_radius(float r) { mRadius = r; }
  float height() const { return mHeight; }
  void set_height(float h) { mHeight = h; }
  int direction() const { return mDirection; }
  void set_direction(int d) { mDirection = d >= 0 && d <= 2 ? d : 1; }
  std::optional<Hit> Intersect(const Ray& ray, float maxDistance) const override;
  Bounds bounds() const override;
  ColliderShape worldShape() const override;

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  Vector3 mCenter;
  float mRadius = 0.5f;
  float mHeight = 2;
  int mDirection = 1;
};

}  // namespace engine
