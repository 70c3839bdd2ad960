#pragma once
// Number helpers shared by the map, camera and movement code: rounding to decimals (halves away
// from zero), angle conversion, chained arithmetic on a 64-bit integer, one random integer.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace engine {
class BoxCollider;
class Camera;
class Sprite;
}  // namespace engine

class XMath {
 public:
  static constexpr float PI = 3.1415927f;

  // `f` rounded to `dotCnt` decimals, halves away from zero; |f| >= 1e16 unchanged.
  // Throws std::out_of_range when dotCnt is outside 0..15.
  static double Double45dot(double f, int dotCnt);
  static float Float45dot(float f, int dotCnt);
  static engine::Vector3 Float45dot(engine::Vector3 v3, int dotCnt);

  static engine::Vector3 Abs(engine::Vector3 v);
  // Per component: quant * floor(v / quant).
  static engine::Vector3 Quantize(engine::Vector3 v, engine::Vector3 quant);
  static engine::Vector3 Quantize(engine::Vector3 v, float quant);
  // The axis-aligned bounds of `bounds` carried by `mat`.
  static engine::Bounds GetWorldBounds(const engine::Matrix4x4& mat, const engine::Bounds& bounds);

  static float Angle2Radian(float angle) { return angle * PI / 180.0f; }
  static float Radian2Angle(float radian) { return radian / PI * 180.0f; }
  // The side opposite the angle (degrees) of a right triangle with that hypotenuse.
  static float CalcTriAngleLine(float hypotenuseLen, float angle);

  // Where a camera looking along its forward direction must stand, at its own height, to see the
  // ground target's x and z on the plane y = 0.
  static engine::Vector3 CalcPlanePosToCamPos(const engine::Transform& planeTrans, const engine::Transform& camTrans);
  // Where the camera's forward line / a line meets the plane y = planeY (non-finite when parallel).
  static engine::Vector3 CalcCameraToPlaneYCrossPoint(const engine::Transform& camTrans, float planeY = 0);
  static engine::Vector3 CalcLineToPlaneYCrossPoint(engine::Vector3 origin, engine::Vector3 direction,
                                                    float planeY = 0);
  // Where the camera's ray through the screen point (x, y, depth 0) meets the plane y = planeY.
  static engine::Vector3 CalcScreenToPlaneYCrossPoint(const engine::Camera& csCamera, float screenX, float screenY,
                                                      float planeY = 0);
  // One world-space corner of the box: 0 (+x, +z), 1 (-x, +z), 2 (-x, -z), 3 (+x, -z) of the top
  // face (upDownY) or the bottom one; any other index gives (0, 0, 0).
  static engine::Vector3 GetBoxColliderVertPos(const engine::BoxCollider& boxCollider, int index, bool upDownY);
  // The top face's corners 0, 1, 2, 3, or 3, 2, 1, 0 when bClockWise.
  static std::array<engine::Vector3, 4> GetBoxColliderCornerOnY(const engine::BoxCollider& boxCollider,
                                                                bool bClockWise);
  // sin(angle in degrees) times half the sprite's height in world units.
  static float CalcSpritePosYByAngle(const engine::Sprite& sprite, float angle);
  // Inside the parallelogram spanned from the left-top corner, borders included.
  static bool IsPointInWorldRect(engine::Vector3 v3Point, engine::Vector3 v3LeftTop, engine::Vector3 v3RightTop,
                                 engine::Vector3 v3LeftBottom);
  // The segment comes within the radius of the centre (a sphere test in 3D).
  static bool IsLineCrossCircle(engine::Vector3 v3BeginPos, engine::Vector3 v3EndPos, engine::Vector3 v3CircleCenter,
                                float fCircleRadius);
  // The point where the line meets the plane; zero with the error "the line not intersect the
  // plane" when the line is parallel to it.
  static engine::Vector3 CalPlaneLineIntersectPoint(engine::Vector3 planeNormal, engine::Vector3 planePoint,
                                                    engine::Vector3 lineDirection, engine::Vector3 linePoint);
};

class XDoubleCalc {
 public:
  static constexpr int Add = 1;
  static constexpr int Sub = 2;
  static constexpr int Mul = 3;
  static constexpr int Div = 4;

  // The running value and each operand are rounded to 5 decimals before every step; the result is
  // rounded down (bFloor) or up. A non-finite result gives 0, one beyond int64 is saturated.
  static int64_t CalcLongVal(int64_t srcVal, bool bFloor, int op1, float val1);
  static int64_t CalcLongVal(int64_t srcVal, bool bFloor, int op1, float val1, int op2, float val2);
  static int64_t CalcLongVal(int64_t srcVal, bool bFloor, int op1, float val1, int op2, float val2, int op3,
                             float val3);
  static int64_t CalcLongVal(int64_t srcVal, bool bFloor, int op1, float val1, int op2, float val2, int op3,
                             float val3, int op4, float val4);
  static int64_t CalcLongVal(int64_t srcVal, bool bFloor, int op1, float val1, int op2, float val2, int op3,
                             float val3, int op4, float val4, int op5, float val5);

 private:
  static int64_t Calc(int64_t srcVal, bool bFloor, std::initializer_list<std::pair<int, float>> steps);
};

// Draws from the engine's random generator (engine::Random).
class XRandom {
 public:
  // From min (included) to max (excluded); min when max <= min.
  static int32_t Random(int32_t min, int32_t max);
  // Reseeds the engine's generator, which every random draw shares (tests).
  static void Seed(uint32_t seed);
};
