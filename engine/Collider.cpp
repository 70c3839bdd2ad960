#include "engine/Collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {
namespace {

std::vector<std::weak_ptr<Collider>>& Registry() {
  static std::vector<std::weak_ptr<Collider>> registry;
  return registry;
}

}  // namespace

Collider::~Collider() = default;

std::vector<Collider*> Collider::Running() {
  auto& reg = Registry();
  std::erase_if(reg, [](const auto& w) { return w.expired(); });
  std::vector<Collider*> out;
  for (const auto& w : reg) {
    if (auto c = w.lock(); c && c->isActiveAndEnabled()) out.push_back(c.get());
  }
  return out;
}

void Collider::EngineRunningChanged(bool running) {
  auto& reg = Registry();
  Collider* self = this;
  std::erase_if(reg, [self](const auto& w) { return w.expired() || w.lock().get() == self; });
  if (running) {
    if (auto shared = std::static_pointer_cast<Collider>(shared_from_this())) reg.push_back(shared);
  }
}

void Collider::CopyBase(Collider& to) const {
  to.mIsTrigger = mIsTrigger;
  to.set_enabled(enabled());
}

std::optional<Collider::Hit> BoxCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Transform* t = transform();
  if (!t) return std::nullopt;
  // In the box's own space the ray is o + s * d with the same parameter s as in the world,
  // because the world direction is unit length and the map is affine.
  const Matrix4x4 toLocal = t->worldToLocalMatrix();
  const Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
  const Vector3 d = toLocal.MultiplyVector(ray.direction);
  const Vector3 lo = mCenter - mSize * 0.5f, hi = mCenter + mSize * 0.5f;
  float tEnter = -Mathf::Infinity, tExit = Mathf::Infinity;
  int enterAxis = -1;
  float enterSign = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(d[axis]) < 1e-12f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    float t1 = (lo[axis] - o[axis]) / d[axis];
    float t2 = (hi[axis] - o[axis]) / d[axis];
    float sign = -1;  // entering through the low face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tEnter) {
      tEnter = t1;
      enterAxis = axis;
      enterSign = sign;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return std::nullopt;
  }
  if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return std::nullopt;
  Vector3 localNormal;
  localNormal[enterAxis] = enterSign;
  // Normals go to the world with the inverse transpose; for the face axes that is the local
  // direction divided by the scale before rotating.
  const Vector3 scale = t->lossyScale();
  Vector3 n = localNormal;
  for (int axis = 0; axis < 3; ++axis) n[axis] = scale[axis] != 0 ? n[axis] / scale[axis] : n[axis];
  return Hit{tEnter, ray.GetPoint(tEnter), t->TransformDirection(n).normalized()};
}

std::shared_ptr<Component> BoxCollider::Clone() const {
  auto c = std::make_shared<BoxCollider>();
  c->mCenter = mCenter;
  c->mSize = mSize;
  CopyBase(*c);
  return c;
}

std::optional<Collider::Hit> SphereCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Transform* t = transform();
  if (!t) return std::nullopt;
  const Vector3 scale = t->lossyScale();
  const float r = mRadius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  const Vector3 c = t->TransformPoint(mCenter);
  const Vector3 oc = ray.origin - c;
  const float b = Vector3::Dot(oc, ray.direction);
  const float cc = Vector3::Dot(oc, oc) - r * r;
  if (cc <= 0) return std::nullopt;  // starts inside
  const float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  const float s = -b - std::sqrt(disc);
  if (s < 0 || s > maxDistance) return std::nullopt;
  const Vector3 p = ray.GetPoint(s);
  return Hit{s, p, (p - c).normalized()};
}

std::shared_ptr<Component> SphereCollider::Clone() const {
  auto c = std::make_shared<SphereCollider>();
  c->mCenter = mCenter;
  c->mRadius = mRadius;
  CopyBase(*c);
  return c;
}

Bounds Collider::bounds() const {
  const Transform* t = transform();
  return Bounds(t ? t->position() : Vector3(), Vector3());
}

Bounds BoxCollider::bounds() const {
  const Transform* t = transform();
  const Bounds local(mCenter, mSize);
  return t ? TransformedBounds(t->localToWorldMatrix(), local) : local;
}

Bounds SphereCollider::bounds() const {
  const Transform* t = transform();
  if (!t) return Bounds(mCenter, Vector3::one() * (2 * mRadius));
  const Vector3 s = t->lossyScale();
  const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return Bounds(t->TransformPoint(mCenter), Vector3::one() * (2 * mRadius * scale));
}

}  // namespace engine
