/*
 * Keeps keys sorted by time and evaluates the curve between them. Evaluate first settles empty
 * curves and times at or beyond the ends, then finds the two keys around the time and hands them
 * to one of two cubic solvers. Both solvers divide by the time between the keys, which AddKey
 * keeps above zero by refusing equal times.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool OutWeighted(const Keyframe& k) {
  return k.weightedMode == WeightedMode::Out || k.weightedMode == WeightedMode::Both;
}
bool InWeighted(const Keyframe& k) {
  return k.weightedMode == WeightedMode::In || k.weightedMode == WeightedMode::Both;
}

// The tangents are slopes per second, so they are scaled by dt to fit s, which runs from 0 to 1.
// With values 0 and 10 and flat tangents, s = 0.5 gives h01 = 0.5 and the result 5.
float Hermite(const Keyframe& a, const Keyframe& b, float time) {
  float dt = b.time - a.time;
  float s = (time - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// The segment as a Bezier whose inner control points sit at a weight's fraction of the
// segment's width along each tangent; time is solved for the curve parameter by bisection,
// which a Bezier monotonic in time always allows (weights are kept within [0, 1]).
float WeightedBezier(const Keyframe& a, const Keyframe& b, float time) {
  float dt = b.time - a.time;
  float w1 = OutWeighted(a) ? std::clamp(a.outWeight, 0.0f, 1.0f) : Keyframe::kDefaultWeight;
  float w2 = InWeighted(b) ? std::clamp(b.inWeight, 0.0f, 1.0f) : Keyframe::kDefaultWeight;
  float x1 = w1 * dt, y1 = a.value + w1 * dt * a.outTangent;
  float x2 = dt - w2 * dt, y2 = b.value - w2 * dt * b.inTangent;
  float x = time - a.time;
  auto bez = [](float p0, float p1, float p2, float p3, float u) {
    float v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
  };
  // The first guess is the linear fraction, which is exact when both weights are a third: x = 0.5
  // in a segment 2 wide gives u = 0.25 and ends on the first pass. Otherwise each pass narrows lo
  // to hi, and the 32 passes bound the work.
  float lo = 0, hi = 1, u = x / dt;
  for (int i = 0; i < 32; ++i) {
    float xu = bez(0, x1, x2, dt, u);
    if (std::fabs(xu - x) < 1e-6f * dt) break;
    (xu < x ? lo : hi) = u;
    u = 0.5f * (lo + hi);
  }
  return bez(a.value, y1, y2, b.value, u);
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  for (const auto& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero below, so a single key holding v0 stands for the line.
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
  float tangent = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe(t0, v0, 0, tangent), Keyframe(t1, v1, tangent, 0)});
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto at = std::lower_bound(mKeys.begin(), mKeys.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != mKeys.end() && at->time == key.time) return -1;
  return static_cast<int>(mKeys.insert(at, key) - mKeys.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < length()) mKeys.erase(mKeys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
  if (mKeys.empty()) return 0;
  // NaN fails both end tests below, and upper_bound would then return end(), which must not be
  // dereferenced.
  if (std::isnan(time)) return mKeys.front().value;
  if (time <= mKeys.front().time) return mKeys.front().value;
  if (time >= mKeys.back().time) return mKeys.back().value;
  // The end tests leave time strictly between the first and last keys, so next is neither begin()
  // nor end() and has a key before it.
  auto next = std::upper_bound(mKeys.begin(), mKeys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  // An infinite tangent is a step: the segment holds its first key's value.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  if (OutWeighted(a) || InWeighted(b)) return WeightedBezier(a, b, time);
  return Hermite(a, b, time);
}

}  // namespace engine
