#pragma once
// The platform facts the platform variables are computed from: the engine's platform profile and
// its folders. Kept apart so the variables read as the rules they are.

#include <string>

struct XVarientPlatform {
  enum class Kind { Android, IOS, WebGL, WindowsPlayer, WindowsEditor, OSXEditor, OSXPlayer };

  static Kind Current();
  static bool IsEditor();
  static std::string DataPath();
  static std::string StreamingAssetsPath();
  static std::string PersistentDataPath();
  static std::string TemporaryCachePath();
  // The process's current directory, "/" separated.
  static std::string CurrentDirectory();
};
