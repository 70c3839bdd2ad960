#pragma once
// The engine's one random generator (a Mersenne twister). Every random draw of the framework
// comes from it, so seeding it makes a run repeat. Seeded from the device at start; InitState
// reseeds it (tests). Safe from any thread.

#include <cstdint>

#include "engine/Vector.h"

namespace engine {

class Random {
 public:
  // Uniform between min and max, both included, in either order; min when they are equal.
  static float Range(float min, float max);
  // Uniform in [min, max) (max excluded); min when max <= min.
  static int32_t Range(int32_t min, int32_t max);
  // Uniform in [0, 1], both included.
  static float value();
  // A point on the sphere of radius 1, uniform over its surface.
  static Vector3 onUnitSphere();
  static void InitState(uint32_t seed);
};

}  // namespace engine
