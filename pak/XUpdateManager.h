#pragma once
// XUpdateManager (shell): the update manager as the initialisation chain uses it. Its InitLoad
// reports 0 at once (only the web build does work there), its InitStart succeeds, and the
// desktop command line can hand it bundles that the boot update always downloads. The update
// work replaces this shell.

#include <string>
#include <vector>

#include "core/XManagerName.h"
#include "core/XUManager.h"

class XUpdateManager : public XUManager {
 public:
  static XUpdateManager* Instance() { return gInstance; }
  static inline XUpdateManager* gInstance = nullptr;

  void InitLoad(const ManagerInitDone& done) {
    if (done) done(0);
  }
  bool InitStart() { return XUManager::InitStart(); }

  // Names given before the update's own list exists are kept here until it does.
  static void AddBootUpdateForceBundleName(const std::string& name) {
    if (!name.empty()) gBootUpdateForceBundleNames.push_back(name);
  }
  static void ClearBootUpdateForceBundleName() { gBootUpdateForceBundleNames.clear(); }
  static inline std::vector<std::string> gBootUpdateForceBundleNames;

 protected:
  void Awake() override {
    mManagerName = XManagerName::Update;
    XUManager::Awake();
    gInstance = this;
  }
  void OnDestroy() override {
    OnDestroyBefore();
    if (gInstance == this) gInstance = nullptr;
    XUManager::OnDestroy();
  }
};
