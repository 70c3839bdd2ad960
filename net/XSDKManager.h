#pragma once
// XSDKManager (shell): the SDK manager as the launcher uses it: a component of the root object
// outside the registry, started first by the initialisation chain and told of quitting. The SDK
// and Android-bridge work replaces this shell.

#include "engine/MonoBehaviour.h"

class XSDKManager : public engine::MonoBehaviour {
 public:
  static XSDKManager* Instance() { return gInstance; }
  static inline XSDKManager* gInstance = nullptr;

  bool InitStart() { return true; }
  void OnApplicationQuit() override {}

 protected:
  void Awake() override { gInstance = this; }
  void OnDestroy() override {
    if (gInstance == this) gInstance = nullptr;
  }
};
