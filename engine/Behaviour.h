#pragma once
// A component that can be switched on and off. It runs (isActiveAndEnabled) while it is enabled
// and its object is active in the hierarchy.

#include "engine/Component.h"

namespace engine {

class Behaviour : public Component {
 public:
  bool enabled() const { return mEnabled; }
  void set_enabled(bool enabled);
  bool isActiveAndEnabled() const { return mRunning; }

 protected:
  // Runs once, at the first time the object is active with this component on it.
  virtual void EngineAwake() {}
  // The running state changed (enabled and active in the hierarchy).
  virtual void EngineRunningChanged(bool running) { (void)running; }
  bool awoken() const { return mAwoken; }
  bool activeInHierarchyState() const { return mActive; }

  void EngineSetActive(bool activeInHierarchy) override;
  bool TakesActivation() const override { return true; }
  void EngineDestroy() override;

 private:
  void UpdateRunning();

  bool mEnabled = true;
  bool mActive = false;   // last activation state told by the object
  bool mRunning = false;  // enabled and active, as last announced
  bool mAwoken = false;
};

}  // namespace engine
