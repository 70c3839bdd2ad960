/*
 * Computes eased progress with one formula per ease, falling back to out-quad.
 */
#include "engine/Ease.h"

#include <cmath>

#include "engine/Mathf.h"

namespace engine {

float EaseValue(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutExpo:
      // At t = 1 the formula gives 1 - 1/1024, about 0.999, so the end is set to exactly 1.
      return t >= 1 ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      constexpr float kPeriod = 0.3f;
      return std::exp2(-10.0f * t) * std::sin((t - kPeriod / 4) * (2 * Mathf::PI) / kPeriod) + 1.0f;
    }
    case Ease::Unset:
    case Ease::OutQuad:
      break;
  }
  return t * (2.0f - t);
}

}  // namespace engine
