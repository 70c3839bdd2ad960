#pragma once
// Random draws of crowd movement, all from the shared generator (XRandom), so that seeding it
// makes a crowd's run repeatable.

#include "engine/Vector.h"

struct XAIRandom {
  // Uniform in [0, 1).
  static float Value();
  // Uniform in [min, max).
  static float Range(float min, float max) { return min + (max - min) * Value(); }
  // Uniform inside the unit ball.
  static engine::Vector3 InsideUnitSphere();
};
