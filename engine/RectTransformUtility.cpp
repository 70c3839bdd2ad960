/*
 * Casts a screen point onto a rectangle's plane and carries the hit into local space, where
 * containment is tested. Each query builds on the one before it, world point, local point, then
 * containment, so a missed plane or a null rectangle makes all three false.
 */
#include "engine/RectTransformUtility.h"

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector3& worldPoint) {
  // Cleared first, so a failed call leaves zero.
  worldPoint = Vector3();
  const Transform* t = rect ? rect->transform() : nullptr;
  if (!t) return false;
  // Without a camera the ray starts at z -100 and runs forward, keeping the screen x and y.
  const Ray ray = cam ? cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0})
                      : Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::forward());
  const Plane plane(t->rotation() * Vector3::back(), t->position());
  float enter = 0;
  if (!plane.Raycast(ray, enter)) return false;
  worldPoint = ray.GetPoint(enter);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
  localPoint = Vector2();
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
  // rect() is in local space, so the hit must be too before the two are compared.
  const Vector3 local = rect->transform()->InverseTransformPoint(world);
  localPoint = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* cam) {
  Vector2 local;
  // The left side is false for a null rect, which keeps the right side from dereferencing it.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local) && rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 worldPoint) {
  if (!cam) return {worldPoint.x, worldPoint.y};
  const Vector3 s = cam->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

}  // namespace engine
