/*
 * Projects a UI rectangle's corners to the screen and sorts the result into a kind that later
 * point queries can test cheaply. Build picks the kind; Contains answers a box by itself and
 * reaches ContainsGeneral only for the general kind. A stamp records the view, and a built shape
 * holds only while a fresh stamp equals the one taken for it.
 */
#include "engine/ui/ScreenHitShape.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/Camera.h"
#include "engine/RectTransform.h"
#include "engine/RectTransformUtility.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace engine {

ScreenViewStamp ScreenViewStamp::Now(const Camera* camera) {
  ScreenViewStamp s;
  s.placement = Transform::placementVersion();
  s.camera = camera;
  s.screenWidth = Screen::width();
  s.screenHeight = Screen::height();
  if (camera) {
    s.projection = camera->projectionMatrix();
    s.pixelRect = camera->pixelRect();
  }
  return s;
}

bool operator==(const ScreenViewStamp& a, const ScreenViewStamp& b) {
  if (a.placement != b.placement || a.camera != b.camera || a.screenWidth != b.screenWidth ||
      a.screenHeight != b.screenHeight || a.pixelRect != b.pixelRect)
    return false;
  // Bit for bit: a matrix that did not change compares equal, NaN or not.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::memcmp(&a.projection.m[c][r], &b.projection.m[c][r], sizeof(float)) != 0) return false;
  return true;
}

void ScreenHitShape::Build(const RectTransform& rect, const Camera* camera) {
  // Reset first, so an early return leaves a shape that refuses every point, even when it was a
  // box before.
  kind = Kind::None;
  const Transform* t = rect.transform();
  if (!t) return;
  std::array<Vector3, 4> corners;
  rect.GetWorldCorners(corners);
  std::array<Vector3, 4> screen;
  for (int i = 0; i < 4; ++i) {
    screen[i] = camera ? camera->WorldToScreenPoint(corners[i]) : corners[i];
    if (!std::isfinite(screen[i].x) || !std::isfinite(screen[i].y)) return;
  }
  pivotDepth = camera ? camera->WorldToScreenPoint(t->position()).z : 0.0f;
  kind = Kind::General;
  // A corner on or behind the camera's plane has no usable screen place, so the shape stays
  // General and each query is cast instead.
  if (camera && (screen[0].z <= 0 || screen[1].z <= 0 || screen[2].z <= 0 || screen[3].z <= 0)) return;
  // Corners: 0 (xMin, yMin), 1 (xMin, yMax), 2 (xMax, yMax), 3 (xMax, yMin) of the local rectangle.
  const bool square = screen[0].x == screen[1].x && screen[2].x == screen[3].x && screen[0].y == screen[3].y &&
                      screen[1].y == screen[2].y;
  // The match is exact: the slightest tilt on screen keeps the shape General.
  if (!square) return;
  const float localLo[2] = {screen[0].x, screen[0].y};
  const float localHi[2] = {screen[3].x, screen[1].y};
  for (int a = 0; a < 2; ++a) {
    if (localLo[a] <= localHi[a]) {
      lo[a] = localLo[a];
      hi[a] = localHi[a];
      loInclusive[a] = true;
    } else {
      // Mirrored on screen: the local min edge, the one kept, is the high one.
      lo[a] = localHi[a];
      // With the local min edge at x = 300 and the max edge at 100, the box runs from 100 to 300
      // with 300 in and 100 out.
      hi[a] = localLo[a];
      loInclusive[a] = false;
    }
  }
  kind = Kind::Box;
}

bool ScreenHitShape::ContainsGeneral(Vector2 screenPoint, const RectTransform* rect, const Camera* camera) {
  return rect && RectTransformUtility::RectangleContainsScreenPoint(rect, screenPoint, camera);
}

}  // namespace engine
