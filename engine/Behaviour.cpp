/*
 * Reduces the enabled flag, the object's activation and its destruction to one running state. The
 * entry points change their own input, then UpdateRunning calls EngineRunningChanged only if the
 * result differs from the last one announced.
 */
#include "engine/Behaviour.h"

#include "engine/MainThread.h"

namespace engine {

void Behaviour::set_enabled(bool enabled) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (mEnabled == enabled) return;
  mEnabled = enabled;
  UpdateRunning();
}

void Behaviour::EngineSetActive(bool activeInHierarchy) {
  if (mActive == activeInHierarchy) return;
  mActive = activeInHierarchy;
  if (mActive && !mAwoken) {
    // Set before the call, so an activation from inside EngineAwake does not run it again.
    mAwoken = true;
    EngineAwake();
    if (IsDestroyed() || !mActive) return;  // Awake destroyed or deactivated it
  }
  UpdateRunning();
}

void Behaviour::EngineDestroy() {
  mActive = false;
  UpdateRunning();
}

void Behaviour::UpdateRunning() {
  bool running = mEnabled && mActive && !IsDestroyed();
  if (running == mRunning) return;
  mRunning = running;
  EngineRunningChanged(running);
}

}  // namespace engine
