#pragma once
// XDebugManager (shell): the desktop debug manager as the launcher needs it: it registers under
// its name on the editor and Windows-player profiles and carries the language override that
// ZelmoraLauncher.GetSystemLanguage answers. The debug-manager work (command line, frame-rate
// sampling, hooks) replaces this shell.

#include <optional>
#include <string>

#include "core/XUManager.h"

class XDebugManager : public XUManager {
 public:
  static XDebugManager* Instance() { return gInstance; }
  static inline XDebugManager* gInstance = nullptr;
  // "--lng-": the language the launcher reports instead of the device's.
  static inline std::optional<std::string> DebugLanguage;

 protected:
  void Awake() override;
  void OnDestroy() override;
};
