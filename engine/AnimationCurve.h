#pragma once
// Keyframed curves: each key has a time, a value, in and out tangents and in and out weights.
// Between two keys the curve is a cubic Hermite segment, or a weighted cubic Bezier when a
// key's weighted mode says so; outside the keys it holds the first or the last key's value.

#include <vector>

namespace engine {

enum class WeightedMode { None = 0, In = 1, Out = 2, Both = 3 };

struct Keyframe {
  // A weight of a third is the plain Hermite segment's control distance.
  static constexpr float kDefaultWeight = 1.0f / 3.0f;

  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  float inWeight = kDefaultWeight;
  float outWeight = kDefaultWeight;
  WeightedMode weightedMode = WeightedMode::None;

  Keyframe() = default;
  Keyframe(float t, float v) : time(t), value(v) {}
  Keyframe(float t, float v, float inTan, float outTan) : time(t), value(v), inTangent(inTan), outTangent(outTan) {}
  Keyframe(float t, float v, float inTan, float outTan, float inW, float outW)
      : time(t), value(v), inTangent(inTan), outTangent(outTan), inWeight(inW), outWeight(outW) {}
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // The straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // The value held from t0 to t1 (and, as every curve, beyond).
  static AnimationCurve Constant(float t0, float t1, float value) { return Linear(t0, value, t1, value); }

  // Inserts the key in time order; a key at a time already taken is refused (-1). Answers
  // the key's index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  void RemoveKey(int index);
  const std::vector<Keyframe>& keys() const { return mKeys; }
  int length() const { return static_cast<int>(mKeys.size()); }
  const Keyframe& operator[](int i) const { return mKeys[static_cast<std::size_t>(i)]; }

  // The curve's value at time; 0 for a curve without keys.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> mKeys;
};

}  // namespace engine
