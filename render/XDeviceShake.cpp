/*
 * Watches the acceleration from frame to frame and ends with one result, passed first to the
 * native callback and then to the script function. A start replaces any earlier run without
 * reporting it; Update then times the wait in game time and compares readings, and End clears the
 * state before it reports.
 */
#include "render/XDeviceShake.h"

#include "core/ZelmoraLauncher.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "net/ZelmoraWrap.h"

void XDeviceShake::SetShakeShake(script::LuaFunctionPtr funLua, Func func, float timeout, float factor) {
  engine::GameObject* motor = ZelmoraLauncher::Zelmora_XMotor.Get();
  if (!motor) return;
  XDeviceShake* probe = motor->GetComponent<XDeviceShake>();
  if (!funLua && !func) {
    if (probe) {
      // Cleared at once, so Update does nothing more while the probe waits to be destroyed.
      probe->Clear();
      engine::Destroy(probe);
    }
    return;
  }
  if (!probe) probe = motor->AddComponent<XDeviceShake>();
  probe->DoShakeBegin(std::move(funLua), std::move(func), timeout, factor);
}

void XDeviceShake::DoShakeBegin(script::LuaFunctionPtr funLua, Func func, float timeout, float factor) {
  Clear();
  shakeTimeBegin = 0;
  shakeshakeFactor = factor;
  shakeTimeOut = timeout;
  luaFunc = std::move(funLua);
  mFunc = std::move(func);
  set_enabled(true);
}

void XDeviceShake::Clear() {
  luaFunc.reset();
  mFunc.reset();
}

void XDeviceShake::Update() {
  if (!luaFunc && !mFunc) return;
  const float now = engine::Time::time();
  // The clock starts with the first Update, so time spent before it does not count against the
  // time-out.
  if (shakeTimeBegin == 0) {
    shakeTimeBegin = now;
  } else if (now - shakeTimeBegin > shakeTimeOut) {
    End(-2);
    return;
  }
  accelerationNow = engine::Input::acceleration();
  // A rise from 0.2 to 2.0 on one axis gives 1.8, above the default 1.7; the fall back gives -1.8
  // and is ignored.
  accelerationDelta = accelerationNow - accelerationLast;
  accelerationLast = accelerationNow;
  // Only increases count.
  if (accelerationDelta.y > shakeshakeFactor || accelerationDelta.x > shakeshakeFactor ||
      accelerationDelta.z > shakeshakeFactor)
    End(0);
}

void XDeviceShake::End(int32_t result) {
  // The run is over before anyone hears of it, so a callback that starts a new run keeps it.
  Func func = std::move(mFunc);
  script::LuaFunctionPtr lua = std::move(luaFunc);
  mFunc.reset();
  luaFunc.reset();
  shakeTimeBegin = 0;
  set_enabled(false);
  if (result == 0) ZelmoraWrap::Vibrate();
  if (func) (*func)(result);
  XLuaCallUtil::CallFunction(true, lua, result);
}
