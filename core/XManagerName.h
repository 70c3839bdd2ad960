#pragma once
// Registry names of the managers: one name per manager, used by the launcher's registrations,
// the registry look-ups and the scripts.

#include <string>

struct XManagerName {
  static inline const std::string Lua = "XLuaManager";
  static inline const std::string Resource = "XResourceManager";
  static inline const std::string Scene = "XSceneManager";
  static inline const std::string UI = "XUIManager";
  static inline const std::string Debug = "XDebugManager";
  static inline const std::string Update = "XUpdateManager";
  static inline const std::string Network = "XNetworkManager";
  static inline const std::string Thread = "XThreadManager";
  static inline const std::string Web = "XWebManager";
  static inline const std::string Audio = "XAudioManager";
};
