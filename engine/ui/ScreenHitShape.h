#pragma once
// The screen area of a UI rectangle as a raycaster sees it, kept between queries while nothing
// moves. A rectangle that faces the screen squarely (no rotation or skew on screen, all in
// front of the camera) is an axis-aligned box on screen, tested with two comparisons per axis
// that keep the local rectangle's half-open edges (min in, max out) wherever they land; any
// other rectangle is cast through the camera onto its plane (RectTransformUtility).

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace engine {

class Camera;
class RectTransform;

// What the screen areas were computed for: any placement, the camera and its projection, the
// screen. Two equal stamps mean the areas are still right.
struct ScreenViewStamp {
  std::uint64_t placement = 0;
  const Camera* camera = nullptr;
  Matrix4x4 projection;
  Rect pixelRect;
  int screenWidth = 0;
  int screenHeight = 0;

  static ScreenViewStamp Now(const Camera* camera);
  friend bool operator==(const ScreenViewStamp& a, const ScreenViewStamp& b);
};

struct ScreenHitShape {
  enum class Kind : std::uint8_t { None, Box, General };
  Kind kind = Kind::None;
  bool loInclusive[2] = {true, true};
  float lo[2] = {0, 0};
  float hi[2] = {0, 0};
  // The screen depth of the rectangle's pivot (its distance in front of the camera).
  float pivotDepth = 0;

  void Build(const RectTransform& rect, const Camera* camera);
  // rectOf() gives the rectangle, asked for only when the box test cannot answer.
  template <class RectOf>
  bool Contains(Vector2 screenPoint, const Camera* camera, RectOf&& rectOf) const {
    if (kind == Kind::Box) {
      for (int a = 0; a < 2; ++a) {
        const float v = screenPoint[a];
        if (loInclusive[a] ? (v < lo[a] || v >= hi[a]) : (v <= lo[a] || v > hi[a])) return false;
      }
      return true;
    }
    return kind == Kind::General && ContainsGeneral(screenPoint, rectOf(), camera);
  }

 private:
  static bool ContainsGeneral(Vector2 screenPoint, const RectTransform* rect, const Camera* camera);
};

}  // namespace engine
