#pragma once
// Colliders that rays can hit: boxes and spheres, placed by their object's transform (scale
// included). A collider takes part while it is enabled and its object active.

#include <memory>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace engine {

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

  // Colliders taking part now, in the order they started to.
  static std::vector<Collider*> Running();

 protected:
  Collider() = default;
  void EngineRunningChanged(bool running) override;
  void CopyBase(Collider& to) const;

 private:
  bool mIsTrigger = false;
};

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return mCenter; }
  void set_center(Vector3 c) { mCenter = c; }
  Vector3 size() const { return mSize; }
  void set_size(Vector3 s) { mSize = s; }
  std::optional<Hit> Intersect(const Ray& ray, float maxDistance) const override;
  Bounds bounds() const override;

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

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  Vector3 mCenter;
  float mRadius = 0.5f;
};

}  // namespace engine
