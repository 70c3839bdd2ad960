#pragma once
// XLuaLooper: the per-frame script driver. Each frame it calls the scripts' global "Update"
// with the scaled and unscaled delta times and then performs the references that host-side
// holders gave up; in the late phase "LateUpdate" and then one step of the sweep of handles to
// destroyed engine objects; in every fixed step "FixedUpdate" with the fixed delta time. A
// missing entry is skipped; a script error is raised again from the driver (the engine catches
// it at its callback boundary and the frame goes on).

#include "core/script/ScriptState.h"
#include "engine/MonoBehaviour.h"

class XLuaLooper : public engine::MonoBehaviour {
 public:
  void SetState(script::State* state) { mState = state; }
  // Drops the state: no further script call happens.
  void Stop() { mState = nullptr; }
  script::State* GetState() const { return mState; }

  // One step of the sweep: looks at up to `visits` cached engine-object handles, resuming where
  // the last step ended, and frees those whose object has been destroyed. The count freed.
  static int SweepStep(script::State& state, int visits = 64);

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  script::State* mState = nullptr;
};
