#pragma once
// XDeviceFps: samples the frame rate over a number of intervals and reports the average of the
// middle third of the sorted interval rates once, then switches itself off. Lives on the
// "XMotor" object.

#include <cstdint>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"

class XDeviceFps : public engine::MonoBehaviour {
 public:
  struct OnDeviceFpsSamplingTag;
  using OnDeviceFpsSampling =
      script::Delegate<void(int32_t fpsAverage, int32_t sampleCnt, int32_t useTime), OnDeviceFpsSamplingTag>;
  using Func = script::Callback<OnDeviceFpsSampling>;

  static constexpr float FPS_INTERVAL = 0.3f;
  static constexpr int32_t FPS_SAMPLE_CNT = 8;

  int32_t fpsAverageLast = 0;
  float fpsInterval = FPS_INTERVAL;
  int32_t fpsSampleCnt = FPS_SAMPLE_CNT;
  int32_t fpsFrames = 0;
  float fpsLastInterval = 0;
  float fpsTimeLeft = 0;
  float fps = 0;
  std::vector<float> fpsList;
  int32_t fpsListPos = 0;
  double fpsBeginTime = 0;

  // func given: find or add the probe on the "XMotor" object and start; none: remove it.
  static void SetFpsSampling(Func func, int32_t sampleCnt, float interval);
  // None: end the running sampling now with what it has. A sample count below 1 counts as 1.
  void DoFpsSamplingBegin(Func func, int32_t sampleCnt = FPS_SAMPLE_CNT, float interval = FPS_INTERVAL);

  // The average of the middle third of the leading positive samples (each truncated), sorted;
  // 0 with fewer than 3. `count` gets the number of samples used.
  static int32_t AverageOfSamples(const std::vector<float>& slots, int32_t& count);

  void Awake() override { set_enabled(false); }
  void Update() override;
  void OnDestroy() override { mFunc.reset(); }

 private:
  void End();
  Func mFunc;
};
