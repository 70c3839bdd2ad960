#include "engine/RectTransformUtility.h"

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
  localPoint = Vector2();
  const Transform* t = rect ? rect->transform() : nullptr;
  if (!t) return false;
  const Ray ray = cam ? cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0})
                      : Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::forward());
  const Plane plane(t->rotation() * Vector3::back(), t->position());
  float enter = 0;
  if (!plane.Raycast(ray, enter)) return false;
  const Vector3 local = t->InverseTransformPoint(ray.GetPoint(enter));
  localPoint = {local.x, local.y};
  return true;
}

}  // namespace engine
