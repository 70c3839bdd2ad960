#pragma once
// XAudioManager (shell): registers, starts and goes like a manager; the audio work replaces it.

#include "core/XUManager.h"

class XAudioManager : public XUManager {
 public:
  static XAudioManager* Instance() { return gInstance; }
  static inline XAudioManager* gInstance = nullptr;

  bool InitStart() { return XUManager::InitStart(); }

 protected:
  void Awake() override;
  void OnDestroy() override;
};
