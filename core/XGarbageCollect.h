#pragma once
// XGarbageCollect (shell): the collection component on "XMotor", added by the launcher's start-up
// and removed by its final step. The collection work replaces this shell.

#include "engine/MonoBehaviour.h"

class XGarbageCollect : public engine::MonoBehaviour {
 public:
  static XGarbageCollect* Instance() { return gInstance; }
  static inline XGarbageCollect* gInstance = nullptr;

  bool InitStart() { return true; }
  // Adds or destroys the component on "XMotor", exactly like XFrameRate::SetupFrameRate.
  static void SetGarbageCollect(bool b);

 protected:
  void Awake() override { gInstance = this; }
  void OnDestroy() override {
    if (gInstance == this) gInstance = nullptr;
  }
};
