#pragma once
// XResourceManager (shell): the resource manager as the initialisation chain uses it: InitStart
// succeeds and InitLoad loads the manifest (none yet) and reports 0. The asset subsystem
// replaces this shell.

#include "core/XManagerName.h"
#include "core/XUManager.h"

class XResourceManager : public XUManager {
 public:
  static XResourceManager* Instance() { return gInstance; }
  static inline XResourceManager* gInstance = nullptr;

  bool InitStart() { return XUManager::InitStart(); }
  void InitLoad(const ManagerInitDone& done) {
    if (done) done(0);
  }

 protected:
  void Awake() override {
    mManagerName = XManagerName::Resource;
    XUManager::Awake();
    gInstance = this;
  }
  void OnDestroy() override {
    OnDestroyBefore();
    if (gInstance == this) gInstance = nullptr;
    XUManager::OnDestroy();
  }
};
