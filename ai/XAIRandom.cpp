/*
 * Turns integers from the shared generator into floats and points.
 */
#include "ai/XAIRandom.h"

#include "foundation/XMath.h"

float XAIRandom::Value() {
  constexpr int32_t kSteps = 1 << 24;  // every value exact in a float
  return static_cast<float>(XRandom::Random(0, kSteps)) / static_cast<float>(kSteps);
}

engine::Vector3 XAIRandom::InsideUnitSphere() {
  // Draws from the enclosing cube until a point lies in the ball; about 52 percent do, so few
  // rounds are needed.
  for (;;) {
    const engine::Vector3 v(Value() * 2 - 1, Value() * 2 - 1, Value() * 2 - 1);
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}
