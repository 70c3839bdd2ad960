#pragma once
// XFrameRate: keeps the target frame rate at its calm minimum and raises it to the maximum while
// something moves; a raise holds for frameRateHoldTime seconds of real time after the last one,
// then the rate falls back. It lives on the launcher's "XMotor" child. Main thread only.

#include <cstdint>
#include <functional>

#include "engine/MonoBehaviour.h"

class XFrameRate : public engine::MonoBehaviour {
 public:
  static XFrameRate* Instance() { return gInstance; }
  static inline XFrameRate* gInstance = nullptr;

  int32_t frameRateMin = 30;
  int32_t frameRateMax = 60;
  float frameRateHoldTime = 5.0f;
  // The rate last applied; 0 until one is.
  int32_t frameRateNow = 0;
  // Real time since start of the last raise; 0 while no raise holds.
  float frameRateRaiseTime = 0;

  // Applies the rate unless it is the one last applied.
  void SetFrameRate(int frameRate);
  void OnRaiserFrameRate();
  void OnResetFrameRate();

  static void InitFrameRate(int frameMin, int frameMax, int holdTime);
  static void RaiserFrameRate();
  static void ResetFrameRate();
  // On "XMotor", when it exists: with b adds the component unless one is there; without,
  // destroys the one that is there.
  static void SetupFrameRate(bool b);

  // The mini-game platform's frame-rate control (installed by the layer that has it): while
  // isValid answers true, rates go there instead of to the engine.
  struct WxMiniHooks {
    std::function<bool()> isValid;
    std::function<void(int frameRate)> setTargetFrameRate;
  };
  static void SetWxMiniHooks(WxMiniHooks hooks);

 protected:
  void Awake() override { gInstance = this; }
  void Update() override;
  void OnDestroy() override {
    if (gInstance == this) gInstance = nullptr;
  }
};
