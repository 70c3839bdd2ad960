#pragma once
// XUIManager (shell): registers and goes like a manager; it gets no initialisation call. The UI
// framework replaces this shell.

#include "core/XManagerName.h"
#include "core/XUManager.h"

class XUIManager : public XUManager {
 public:
  static XUIManager* Instance() { return gInstance; }
  static inline XUIManager* gInstance = nullptr;

 protected:
  void Awake() override {
    mManagerName = XManagerName::UI;
    XUManager::Awake();
    gInstance = this;
  }
  void OnDestroy() override {
    OnDestroyBefore();
    if (gInstance == this) gInstance = nullptr;
    XUManager::OnDestroy();
  }
};
