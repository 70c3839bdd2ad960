/*
 * Lets a button be hit only inside a polygon. IsRaycastLocationValid gets the collider through
 * Polygon, which keeps it in areaPolygon and looks again while that is empty.
 */
#include "ui/NonRectangularButtonImage.h"

#include "engine/Camera.h"

engine::PolygonCollider2D* NonRectangularButtonImage::Polygon() {
  if (!areaPolygon) areaPolygon = engine::Ref<engine::PolygonCollider2D>(GetComponent<engine::PolygonCollider2D>());
  return areaPolygon.Get();
}

bool NonRectangularButtonImage::IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) {
  engine::PolygonCollider2D* polygon = Polygon();
  if (!polygon) return false;
  const engine::Vector3 world =
      eventCamera ? eventCamera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0})
                  : engine::Vector3(screenPoint.x, screenPoint.y, 0);
  return polygon->OverlapPoint({world.x, world.y});
}

// areaPolygon is not copied, so the copy looks up the collider of its own object.
std::shared_ptr<engine::Component> NonRectangularButtonImage::Clone() const {
  auto c = std::make_shared<NonRectangularButtonImage>();
  CopyImageState(*c);
  return c;
}
