#pragma once
// A colour gradient: colour keys and alpha keys, each at a time in 0..1, evaluated apart and
// joined. Between two keys the value blends linearly (or, in the fixed mode, takes the later
// key's value); before the first key and after the last it holds that key's value. A new
// gradient runs white and opaque, from a key at 0 to a key at 1. Positions outside 0..1 (and
// NaN, read as 0) are clamped: callers evaluate at heights up to 2.

#include <vector>

#include "engine/Color.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

enum class GradientMode { Blend = 0, Fixed = 1 };

class Gradient {
 public:
  Gradient();

  // Keys are kept in time order; an empty list keeps the current keys.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return mColorKeys; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return mAlphaKeys; }
  GradientMode mode() const { return mMode; }
  void set_mode(GradientMode mode) { mMode = mode; }

  Color Evaluate(float time) const;

 private:
  std::vector<GradientColorKey> mColorKeys;
  std::vector<GradientAlphaKey> mAlphaKeys;
  GradientMode mMode = GradientMode::Blend;
};

}  // namespace engine
