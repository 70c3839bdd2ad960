#pragma once
// XDeviceShake: waits for the handset to be shaken (an increase of the acceleration above the
// factor, in g, on some axis from one frame to the next) until the time-out, reports 0 (and
// vibrates) or -2 once, then switches itself off. Lives on the "XMotor" object.

#include <cstdint>

#include "core/script/ScriptDelegate.h"
#include "core/script/ScriptState.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XDeviceShake : public engine::MonoBehaviour {
 public:
  struct OnShakeShakeTag;
  using OnShakeShake = script::Delegate<void(int32_t opRet), OnShakeShakeTag>;
  using Func = script::Callback<OnShakeShake>;

  static constexpr float SHAKESHAKE_TIMEOUT = 10.0f;
  static constexpr float SHAKESHAKE_FACTOR = 1.7f;

  script::LuaFunctionPtr luaFunc;
  float shakeshakeFactor = SHAKESHAKE_FACTOR;
  float shakeTimeOut = SHAKESHAKE_TIMEOUT;
  float shakeTimeBegin = 0;  // game time; 0: not yet started
  // Kept from frame to frame and from one run to the next.
  engine::Vector3 accelerationLast, accelerationNow, accelerationDelta;

  // Nothing without the "XMotor" object; a function given: find or add the probe there and
  // begin; both none: clear and remove it.
  static void SetShakeShake(script::LuaFunctionPtr funLua, Func func, float timeout, float factor);
  void DoShakeBegin(script::LuaFunctionPtr funLua, Func func, float timeout = SHAKESHAKE_TIMEOUT,
                    float factor = SHAKESHAKE_FACTOR);
  // Lets go of the script function and the callback without calling them.
  void Clear();

  void Awake() override { set_enabled(false); }
  void Update() override;
  void OnDestroy() override { Clear(); }

 private:
  void End(int32_t result);
  Func mFunc;
};
