#pragma once
// Screen points against UI rectangles. Without a camera the rectangle is taken to be on a
// screen-space canvas (world units are screen pixels); with one, the point is cast through the
// camera onto the rectangle's plane.

#include "engine/Vector.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
 public:
  // The point in the rectangle's local space (origin at its pivot) under the screen point;
  // false when the ray runs parallel to the rectangle or the rectangle is behind it.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                 const Camera* cam, Vector2& localPoint);
  // Whether the rectangle (its max edges excluded) lies under the screen point.
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam);
  // The world point under the screen point on the rectangle's plane.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                 const Camera* cam, Vector3& worldPoint);
  // The screen point of a world point: through the camera, or the point's x and y without one.
  static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 worldPoint);
};

}  // namespace engine
