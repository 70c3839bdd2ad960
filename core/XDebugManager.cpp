#include "core/XDebugManager.h"

#include "core/XManagerName.h"

void XDebugManager::Awake() {
  mManagerName = XManagerName::Debug;
  XUManager::Awake();
  gInstance = this;
}

void XDebugManager::OnDestroy() {
  OnDestroyBefore();
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}
