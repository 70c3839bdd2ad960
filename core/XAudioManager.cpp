#include "core/XAudioManager.h"

#include "core/XManagerName.h"

void XAudioManager::Awake() {
  mManagerName = XManagerName::Audio;
  XUManager::Awake();
  gInstance = this;
}

void XAudioManager::OnDestroy() {
  OnDestroyBefore();
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}
