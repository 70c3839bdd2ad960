#pragma once
// The scene's render settings that the framework reads or writes: the built-in fog (switch,
// mode, colour, linear range and density). Nothing draws the fog here; its settings are state
// for the tests to read. A World starts them at their defaults. Main thread only.

#include "engine/Color.h"

namespace engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
 public:
  static bool fog() { return S().fog; }
  static void set_fog(bool on) { S().fog = on; }
  static FogMode fogMode() { return S().mode; }
  static void set_fogMode(FogMode mode) { S().mode = mode; }
  static Color fogColor() { return S().color; }
  static void set_fogColor(Color c) { S().color = c; }
  static float fogStartDistance() { return S().start; }
  static void set_fogStartDistance(float d) { S().start = d; }
  static float fogEndDistance() { return S().end; }
  static void set_fogEndDistance(float d) { S().end = d; }
  static float fogDensity() { return S().density; }
  static void set_fogDensity(float d) { S().density = d; }

 private:
  friend class World;
  struct State {
    bool fog = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.5f, 0.5f, 0.5f, 1.0f};
    float start = 0.0f;
    float end = 300.0f;
    float density = 0.01f;
  };
  static State& S() {
    static State s;
    return s;
  }
  static void Reset() { S() = State{}; }
};

}  // namespace engine
