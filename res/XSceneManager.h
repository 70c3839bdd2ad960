#pragma once
// XSceneManager (shell): registers and goes like a manager; the launcher never starts it. The
// asset subsystem's scene manager replaces this shell.

#include "core/XManagerName.h"
#include "core/XUManager.h"

class XSceneManager : public XUManager {
 public:
  static XSceneManager* Instance() { return gInstance; }
  static inline XSceneManager* gInstance = nullptr;

  bool InitStart() { return XUManager::InitStart(); }

 protected:
  void Awake() override {
    mManagerName = XManagerName::Scene;
    XUManager::Awake();
    gInstance = this;
  }
  void OnDestroy() override {
    OnDestroyBefore();
    if (gInstance == this) gInstance = nullptr;
    XUManager::OnDestroy();
  }
};
