/*
 * Reduces each request to a screen point, then has Place turn it into an anchored position. Each
 * public call passes its rectangles through Need first, so a null one throws.
 */
#include "ui/XUIUtil.h"

#include <stdexcept>

#include "engine/RectTransformUtility.h"
#include "engine/Transform.h"

using engine::RectTransformUtility;
using engine::Vector2;

namespace {

const engine::RectTransform& Need(const engine::RectTransform* rect) {
  if (!rect) throw std::invalid_argument("the rectangle is nil");
  return *rect;
}

// The rectangle's centre from its pivot.
Vector2 Centre(const engine::RectTransform& rect) {
  engine::Rect r = rect.rect();
  // A 100 by 40 rectangle gives (50, 20) with its pivot at the lower left corner and (0, 0) with a
  // centred pivot.
  return {r.width * 0.5f + r.xMin(), r.height * 0.5f + r.yMin()};
}

Vector2 Place(const engine::RectTransform& rect, Vector2 screen, const engine::Camera* cam) {
  Vector2 local;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(&rect, screen, cam, local);
  // The local point is measured from the pivot, so the centre's offset is taken off: position (10,
  // 10), local point (70, 20) and centre (50, 20) give (30, 10).
  return rect.anchoredPosition() + local - Centre(rect);
}

}  // namespace

Vector2 XUIUtil::RectTransToScreenPoint(const engine::Camera* camera, const engine::RectTransform* rect) {
  const auto& r = Need(rect);
  return RectTransformUtility::WorldToScreenPoint(camera, r.transform()->position()) + Centre(r);
}

Vector2 XUIUtil::RectTransSetByWorldPos(const engine::RectTransform* rect, engine::Vector3 worldPos,
                                        const engine::Camera* cam1, const engine::Camera* cam2) {
  return Place(Need(rect), RectTransformUtility::WorldToScreenPoint(cam1, worldPos), cam2);
}

Vector2 XUIUtil::RectTransSetByScreenPoint(const engine::RectTransform* rect, Vector2 screenPoint,
                                           const engine::Camera*) {
  // The null camera is what an overlay canvas needs, since its world units are screen pixels.
  return Place(Need(rect), screenPoint, nullptr);
}

Vector2 XUIUtil::SwitchRectTransform(const engine::RectTransform* from, const engine::RectTransform* to) {
  const auto& f = Need(from);
  Vector2 s = RectTransformUtility::WorldToScreenPoint(nullptr, f.transform()->position()) + Centre(f);
  return Place(Need(to), s, nullptr);
}
