/*
 * Gives box, sphere and capsule colliders their ray tests, world bounds and overlap shapes, and
 * tracks which colliders are running. Starting or stopping updates a shared list of weak
 * references, which the running queries filter by active state. Shapes are derived from the
 * transform at each call, so movement and scaling need no refresh step. Overlap tests reduce both
 * colliders to a world box or capsule, a sphere being a capsule of no length. Ray tests expect a
 * unit-length direction and report no hit when the ray starts inside.
 */
#include "engine/Collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"

namespace engine {
namespace {

// Weak references keep the list from extending a collider's life. The function-local static is
// built on first use, so it does not depend on initialisation order between source files.
std::vector<std::weak_ptr<Collider>>& Registry() {
  static std::vector<std::weak_ptr<Collider>> registry;
  return registry;
}

}  // namespace

Collider::~Collider() = default;

std::vector<Collider*> Collider::Running() {
  std::vector<Collider*> out;
  CollectRunning(out);
  return out;
}

// Replaces the contents of `out`, so a caller can reuse one vector and its capacity. The pointers
// do not own their colliders and must not be kept beyond the colliders' lives.
void Collider::CollectRunning(std::vector<Collider*>& out) {
  out.clear();
  auto& reg = Registry();
  std::erase_if(reg, [](const auto& w) { return w.expired(); });
  for (const auto& w : reg) {
    if (auto c = w.lock(); c && c->isActiveAndEnabled()) out.push_back(c.get());
  }
}

void Collider::EngineRunningChanged(bool running) {
  auto& reg = Registry();
  Collider* self = this;
  // Removing this collider first, whether it starts or stops, keeps it from being listed twice. A
  // restart therefore moves it to the end of the order.
  std::erase_if(reg, [self](const auto& w) { return w.expired() || w.lock().get() == self; });
  if (running) {
    ++mRunCount;
    if (auto shared = std::static_pointer_cast<Collider>(shared_from_this())) reg.push_back(shared);
  }
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

// Fallback for a collider without a shape of its own: its bounds taken as a box.
ColliderShape Collider::worldShape() const {
  ColliderShape shape;
  shape.box = OrientedBox::FromBounds(bounds());
  return shape;
}

bool Collider::Overlap(const Collider& a, const Collider& b) {
  const ColliderShape sa = a.worldShape(), sb = b.worldShape();
  if (sa.isBox && sb.isBox) return BoxesOverlap(sa.box, sb.box);
  // The mixed test takes the capsule first, so the arguments swap when `a` is the box.
  if (sa.isBox) return CapsuleBoxOverlap(sb.capsule, sa.box);
  if (sb.isBox) return CapsuleBoxOverlap(sa.capsule, sb.box);
  return CapsulesOverlap(sa.capsule, sb.capsule);
}

// Shared part of the Clone() methods. The run count is left out, so a copy starts its own.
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
  // Slab test: the ray is inside the box while it is between both faces on all three axes, so the
  // latest entry and the earliest exit bound the hit. For a box of size 2 at the origin and a ray
  // from z = -5 along +z, the z faces give 4 and 6, so it enters at 4 with normal -z.
  const Vector3 lo = mCenter - mSize * 0.5f, hi = mCenter + mSize * 0.5f;
  float tEnter = -Mathf::Infinity, tExit = Mathf::Infinity;
  int enterAxis = -1;
  float enterSign = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces never crosses them; it either misses outright or leaves
    // the interval unchanged. This also avoids dividing by zero.
    if (std::fabs(d[axis]) < 1e-12f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    float t1 = (lo[axis] - o[axis]) / d[axis];
    float t2 = (hi[axis] - o[axis]) / d[axis];
    float sign = -1;  // entering through the low face
    // Travelling towards the negative side meets the high face first, so the interval and the
    // normal's sign are swapped.
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    // The strict comparison keeps the earlier axis on a tie, so a hit exactly on an edge still
    // reports a single face.
    if (t1 > tEnter) {
      tEnter = t1;
      enterAxis = axis;
      enterSign = sign;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return std::nullopt;
  }
  // A negative entry means the box is behind the ray or the ray starts inside it; neither counts
  // as a hit.
  if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return std::nullopt;
  Vector3 localNormal;
  localNormal[enterAxis] = enterSign;
  // Normals go to the world with the inverse transpose; for the face axes that is the local
  // direction divided by the scale before rotating.
  const Vector3 scale = t->lossyScale();
  Vector3 n = localNormal;
  // An axis flattened to zero scale keeps its local normal, as dividing would give infinity.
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
  // A sphere stays a sphere under uneven scale by taking the largest axis: radius 1 at scale (1,
  // 3, 2) becomes 3. bounds() uses the same rule and must stay in step.
  const float r = mRadius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  const Vector3 c = t->TransformPoint(mCenter);
  const Vector3 oc = ray.origin - c;
  const float b = Vector3::Dot(oc, ray.direction);
  const float cc = Vector3::Dot(oc, oc) - r * r;
  if (cc <= 0) return std::nullopt;  // starts inside
  // With a unit direction the quadratic's leading factor is 1. From distance 5 straight at a
  // radius of 1, b = -5 and cc = 24, so disc = 1 and the near root is 4.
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

// The base has no extent: a zero-size box at the object's position, or at the origin without a
// transform.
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

ColliderShape BoxCollider::worldShape() const {
  ColliderShape shape;
  const Transform* t = transform();
  if (!t) {
    shape.box = OrientedBox::FromBounds(Bounds(mCenter, mSize));
    return shape;
  }
  const Matrix4x4 m = t->localToWorldMatrix();
  shape.box.center = m.MultiplyPoint3x4(mCenter);
  const Vector3 unit[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
  for (int i = 0; i < 3; ++i) {
    const Vector3 axis = m.MultiplyVector(unit[i]);
    const float length = axis.magnitude();
    // An axis scaled to nothing cannot be normalised, so it keeps its unit direction while its
    // half size drops to about zero. Otherwise the scale goes into the half size: size 2 at scale
    // 3 gives 3.
    shape.box.axes[i] = length > 1e-12f ? axis / length : unit[i];
    shape.box.half[i] = std::fabs(mSize[i]) * 0.5f * length;
  }
  return shape;
}

ColliderShape SphereCollider::worldShape() const {
  ColliderShape shape;
  shape.isBox = false;
  const Bounds b = bounds();
  // Both segment ends coincide, and the x extent is the scaled radius because bounds() builds a
  // cube two radii wide.
  shape.capsule = {b.center, b.center, b.extents.x};
  return shape;
}

// ---- capsule ----

ColliderShape CapsuleCollider::worldShape() const {
  ColliderShape shape;
  shape.isBox = false;
  const Transform* t = transform();
  Vector3 unit[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
  // The direction indexes the three axes, so it must be 0, 1 or 2.
  Vector3 c = mCenter, axis = unit[mDirection];
  float radius = mRadius, along = 1;
  if (t) {
    const Matrix4x4 m = t->localToWorldMatrix();
    const Vector3 s = t->lossyScale();
    c = m.MultiplyPoint3x4(mCenter);
    axis = m.MultiplyVector(unit[mDirection]);
    along = axis.magnitude();
    axis = along > 1e-12f ? axis / along : unit[mDirection];
    const int o1 = (mDirection + 1) % 3, o2 = (mDirection + 2) % 3;
    // The radius follows the larger scale of the two axes across the capsule; the scale along it
    // only affects the height.
    radius *= std::max(std::fabs(s[o1]), std::fabs(s[o2]));
  }
  radius = std::fabs(radius);
  // The height includes both round ends: height 2 with radius 0.5 leaves 0.5 on each side of the
  // centre. A height below two radii clamps to zero, leaving a sphere.
  const float halfSegment = std::max(0.0f, std::fabs(mHeight) * 0.5f * along - radius);
  shape.capsule = {c - axis * halfSegment, c + axis * halfSegment, radius};
  return shape;
}

std::optional<Collider::Hit> CapsuleCollider::Intersect(const Ray& ray, float maxDistance) const {
  if (!transform()) return std::nullopt;
  const CapsuleShape cap = worldShape().capsule;
  const float r2 = cap.radius * cap.radius;
  const Vector3 nearest = ClosestPointOnSegment(cap.a, cap.b, ray.origin);
  if ((ray.origin - nearest).sqrMagnitude() <= r2) return std::nullopt;  // starts inside
  // The capsule is the union of its side and its two end spheres; starting outside all three,
  // the ray enters it where it first enters one of them.
  float best = Mathf::Infinity;
  auto sphereEntry = [&](Vector3 centre) {
    const Vector3 oc = ray.origin - centre;
    const float b = Vector3::Dot(oc, ray.direction), c = oc.sqrMagnitude() - r2, disc = b * b - c;
    if (disc < 0) return;
    const float s = -b - std::sqrt(disc);
    if (s >= 0) best = std::min(best, s);
  };
  sphereEntry(cap.a);
  sphereEntry(cap.b);
  const Vector3 ba = cap.b - cap.a, oa = ray.origin - cap.a;
  const float baba = ba.sqrMagnitude();
  if (baba > 1e-12f) {
    const float bard = Vector3::Dot(ba, ray.direction), baoa = Vector3::Dot(ba, oa);
    // Terms of the infinite cylinder's quadratic, multiplied by the squared axis length to avoid a
    // square root. With a = (0,0,0), b = (0,2,0), radius 1 and a ray from (5,1,0) along -x, qa =
    // 4, qb = -20, qc = 96 and h = 16, so s = 4.
    const float qa = baba - bard * bard;
    const float qb = baba * Vector3::Dot(ray.direction, oa) - baoa * bard;
    const float qc = baba * oa.sqrMagnitude() - baoa * baoa - r2 * baba;
    const float h = qb * qb - qa * qc;
    // qa is near zero when the ray runs along the axis; it can then enter only through an end
    // sphere.
    if (qa > 1e-12f && h >= 0) {
      const float s = (-qb - std::sqrt(h)) / qa;
      const float y = baoa + s * bard;  // along the axis, scaled by its length
      // Only the stretch between the segment's ends belongs to the side; beyond it the end spheres
      // decide.
      if (s >= 0 && y > 0 && y < baba) best = std::min(best, s);
    }
  }
  if (best == Mathf::Infinity || best > maxDistance) return std::nullopt;
  const Vector3 p = ray.GetPoint(best);
  // The normal points away from the nearest point of the core segment, which suits the side and
  // the round ends alike.
  return Hit{best, p, (p - ClosestPointOnSegment(cap.a, cap.b, p)).normalized()};
}

Bounds CapsuleCollider::bounds() const {
  const CapsuleShape cap = worldShape().capsule;
  const Vector3 r(cap.radius, cap.radius, cap.radius);
  Bounds b;
  // The box encloses both end spheres, and with them the side between.
  b.SetMinMax(Vector3::Min(cap.a, cap.b) - r, Vector3::Max(cap.a, cap.b) + r);
  return b;
}

std::shared_ptr<Component> CapsuleCollider::Clone() const {
  auto c = std::make_shared<CapsuleCollider>();
  c->mCenter = mCenter;
  c->mRadius = mRadius;
  c->mHeight = mHeight;
  c->mDirection = mDirection;
  CopyBase(*c);
  return c;
}

}  // namespace engine
