/*
 * Evaluates a gradient by sampling its colour keys and alpha keys separately through one template.
 * The constructor and SetKeys keep both lists non-empty and sorted by time, which Sample needs for
 * front(), back() and its binary search.
 */
#include "engine/Gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The two keys around t and the blend between them.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get) {
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  // The returns above leave t strictly between the end keys, so next is neither begin() nor end().
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  if (mode == GradientMode::Fixed) return get(b);
  const float span = b.time - a.time;
  // For t 0.3 between keys at 0.2 and 0.6, f is 0.1 / 0.4 = 0.25.
  const float f = span > 0 ? (t - a.time) / span : 1.0f;
  return get(a) + (get(b) - get(a)) * f;
}

}  // namespace

Gradient::Gradient()
    : mColorKeys{{Color(1, 1, 1, 1), 0.0f}, {Color(1, 1, 1, 1), 1.0f}}, mAlphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  if (!colorKeys.empty()) {
    // A stable sort keeps the caller's order for keys at equal times, which decides the direction
    // of a hard step.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
    mColorKeys = std::move(colorKeys);
  }
  if (!alphaKeys.empty()) {
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), byTime);
    mAlphaKeys = std::move(alphaKeys);
  }
}

Color Gradient::Evaluate(float time) const {
  // NaN is caught first: clamp would pass it through, and the search in Sample would then yield
  // end().
  const float t = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, 1.0f);
  Color c = Sample<GradientColorKey, Color>(mColorKeys, t, mMode, [](const GradientColorKey& k) { return k.color; });
  // Replaces whatever alpha the colour keys carried.
  c.a = Sample<GradientAlphaKey, float>(mAlphaKeys, t, mMode, [](const GradientAlphaKey& k) { return k.alpha; });
  return c;
}

}  // namespace engine
