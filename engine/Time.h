#pragma once
// Frame time as the World last set it. Game time (time, deltaTime) is scaled by timeScale;
// the unscaled and real-time values are not. Inside a fixed step deltaTime is fixedDeltaTime
// and time is fixedTime. timeSinceLevelLoad counts game time from the last single-mode scene
// load (from the start until one happens).

namespace engine {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void set_fixedDeltaTime(float seconds);  // values <= 0 are ignored
  static float timeScale();
  static void set_timeScale(float scale);  // negative values are taken as 0
  static int frameCount();
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static float fixedTime();
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static bool inFixedTimeStep();
  static float timeSinceLevelLoad();
  static double timeSinceLevelLoadAsDouble();

 private:
  friend class World;
  friend struct SceneLoads;
  struct State {
    double deltaTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    double fixedDeltaExact = 0.02;  // the decimal value the float stands for, for accumulation
    float timeScale = 1.0f;
    int frameCount = 0;
    double time = 0, unscaledTime = 0, fixedTime = 0;
    bool inFixedStep = false;
    double levelLoadTime = 0;  // game time of the last single-mode scene load
  };
  static State& state();
  static void Reset();
};

}  // namespace engine
