#pragma once
// Number helpers shared by the map, camera and movement code: rounding to decimals (halves away
// from zero), angle conversion, chained arithmetic on a 64-bit integer, one random integer.

#include <cstdint>
#include <initializer_list>
#include <utility>

class XMath {
 public:
  static constexpr float PI = 3.1415927f;

  // `f` rounded to `dotCnt` decimals, halves away from zero; |f| >= 1e16 unchanged.
  // Throws std::out_of_range when dotCnt is outside 0..15.
  static double Double45dot(double f, int dotCnt);
  static float Float45dot(float f, int dotCnt);

  static float Angle2Radian(float angle) { return angle * PI / 180.0f; }
  static float Radian2Angle(float radian) { return radian / PI * 180.0f; }
  // The side opposite the angle (degrees) of a right triangle with that hypotenuse.
  static float CalcTriAngleLine(float hypotenuseLen, float angle);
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

class XRandom {
 public:
  // From min (included) to max (excluded); min when max <= min.
  static int32_t Random(int32_t min, int32_t max);
  // Reseeds the shared generator (tests).
  static void Seed(uint32_t seed);
};
