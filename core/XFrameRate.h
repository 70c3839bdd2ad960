#pragma once
// XFrameRate (shell): the frame-rate component on the root object's "XMotor" child, added by the
// launcher's start-up and removed by its final step. The frame-rate work replaces this shell.

#include "engine/MonoBehaviour.h"

class XFrameRate : public engine::MonoBehaviour {
 public:
  static XFrameRate* Instance() { return gInstance; }
  static inline XFrameRate* gInstance = nullptr;

  // On "XMotor", when it exists: with b adds the component unless one is there; without,
  // destroys the one that is there.
  static void SetupFrameRate(bool b);

 protected:
  void Awake() override { gInstance = this; }
  void OnDestroy() override {
    if (gInstance == this) gInstance = nullptr;
  }
};
