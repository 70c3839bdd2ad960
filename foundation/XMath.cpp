#include "foundation/XMath.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::mutex gRandomMutex;
std::mt19937& Generator() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}

}  // namespace

double XMath::Double45dot(double f, int dotCnt) {
  if (dotCnt < 0 || dotCnt > 15) throw std::out_of_range("dotCnt must lie in 0 to 15");
  if (!(std::fabs(f) < 1e16)) return f;  // also passes NaN through
  const double power = kPow10[dotCnt];
  double whole = 0;
  const double frac = std::modf(f * power, &whole);
  if (std::fabs(frac) >= 0.5) whole += (f < 0 ? -1.0 : 1.0);
  return whole / power;
}

float XMath::Float45dot(float f, int dotCnt) { return static_cast<float>(Double45dot(f, dotCnt)); }

float XMath::CalcTriAngleLine(float hypotenuseLen, float angle) {
  return std::sin(Angle2Radian(angle)) * hypotenuseLen;
}

int64_t XDoubleCalc::Calc(int64_t srcVal, bool bFloor, std::initializer_list<std::pair<int, float>> steps) {
  double running = static_cast<double>(srcVal);
  for (const auto& [op, val] : steps) {
    running = XMath::Double45dot(running, 5);
    const double v = XMath::Double45dot(static_cast<double>(val), 5);
    switch (op) {
      case Add: running += v; break;
      case Sub: running -= v; break;
      case Mul: running *= v; break;
      case Div: running /= v; break;
      default: running = 0; break;
    }
  }
  const double rounded = bFloor ? std::floor(running) : std::ceil(running);
  if (!std::isfinite(rounded)) return 0;
  if (rounded >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (rounded <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1) { return Calc(s, f, {{o1, v1}}); }
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2) {
  return Calc(s, f, {{o1, v1}, {o2, v2}});
}
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2, int o3, float v3) {
  return Calc(s, f, {{o1, v1}, {o2, v2}, {o3, v3}});
}
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2, int o3, float v3, int o4,
                                 float v4) {
  return Calc(s, f, {{o1, v1}, {o2, v2}, {o3, v3}, {o4, v4}});
}
int64_t XDoubleCalc::CalcLongVal(int64_t s, bool f, int o1, float v1, int o2, float v2, int o3, float v3, int o4,
                                 float v4, int o5, float v5) {
  return Calc(s, f, {{o1, v1}, {o2, v2}, {o3, v3}, {o4, v4}, {o5, v5}});
}

int32_t XRandom::Random(int32_t min, int32_t max) {
  if (max <= min) return min;
  std::lock_guard lock(gRandomMutex);
  return std::uniform_int_distribution<int32_t>(min, max - 1)(Generator());
}

void XRandom::Seed(uint32_t seed) {
  std::lock_guard lock(gRandomMutex);
  Generator().seed(seed);
}
