#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace engine {
namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937 engine{std::random_device{}()};
};

Generator& Shared() {
  static Generator g;
  return g;
}

// 24 random bits over 2^24 - 1: every float step of [0, 1], both ends reachable.
float Unit(std::mt19937& engine) {
  constexpr float kSteps = 16777215.0f;
  return static_cast<float>(engine() >> 8) / kSteps;
}

}  // namespace

float Random::Range(float min, float max) {
  if (min == max || !std::isfinite(max - min)) return min;
  Generator& g = Shared();
  std::lock_guard lock(g.mutex);
  const float v = min + (max - min) * Unit(g.engine);
  // Rounding may step past the far end by one float.
  return min < max ? std::clamp(v, min, max) : std::clamp(v, max, min);
}

int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  Generator& g = Shared();
  std::lock_guard lock(g.mutex);
  return std::uniform_int_distribution<int32_t>(min, max - 1)(g.engine);
}

float Random::value() {
  Generator& g = Shared();
  std::lock_guard lock(g.mutex);
  return Unit(g.engine);
}

Vector3 Random::onUnitSphere() {
  Generator& g = Shared();
  std::lock_guard lock(g.mutex);
  // Uniform height and angle around it: equal heights cut equal areas (Archimedes).
  const float z = 2 * Unit(g.engine) - 1;
  const float phi = 6.2831853071795864f * Unit(g.engine);
  const float ring = std::sqrt(std::max(0.0f, 1 - z * z));
  return {ring * std::cos(phi), ring * std::sin(phi), z};
}

void Random::InitState(uint32_t seed) {
  Generator& g = Shared();
  std::lock_guard lock(g.mutex);
  g.engine.seed(seed);
}

}  // namespace engine
