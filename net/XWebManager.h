#pragma once
// XWebManager (shell): registers, starts and goes like a manager; the web manager replaces it.

#include "core/XManagerName.h"
#include "core/XUManager.h"

class XWebManager : public XUManager {
 public:
  static XWebManager* Instance() { return gInstance; }
  static inline XWebManager* gInstance = nullptr;

  bool InitStart() { return XUManager::InitStart(); }

 protected:
  void Awake() override {
    mManagerName = XManagerName::Web;
    XUManager::Awake();
    gInstance = this;
  }
  void OnDestroy() override {
    OnDestroyBefore();
    if (gInstance == this) gInstance = nullptr;
    XUManager::OnDestroy();
  }
};
