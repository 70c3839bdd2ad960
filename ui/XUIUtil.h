#pragma once
// XUIUtil: placing UI rectangles over screen points, world points and other rectangles. Each
// answer is the anchored position that puts the rectangle's centre over the point.

#include "engine/Camera.h"
#include "engine/RectTransform.h"
#include "engine/Vector.h"

class XUIUtil {
 public:
  // The screen point of the rectangle's centre seen by the camera.
  static engine::Vector2 RectTransToScreenPoint(const engine::Camera* camera, const engine::RectTransform* rect);
  // Over the world point as cam1 sees it, converted into rect's space with cam2.
  static engine::Vector2 RectTransSetByWorldPos(const engine::RectTransform* rect, engine::Vector3 worldPos,
                                                const engine::Camera* cam1, const engine::Camera* cam2);
  // Over the screen point on an overlay canvas; cam is not used.
  static engine::Vector2 RectTransSetByScreenPoint(const engine::RectTransform* rect, engine::Vector2 screenPoint,
                                                   const engine::Camera* cam);
  // `to` over `from`'s centre on an overlay canvas.
  static engine::Vector2 SwitchRectTransform(const engine::RectTransform* from, const engine::RectTransform* to);
};
