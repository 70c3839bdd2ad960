#pragma once
// Where a path lies: inside the application package ("jar:...") or on disk. The same rules as
// the resource utility's IsAndroidApkFile / IsFileExistInApp, which live a layer above the pak code.

#include <optional>
#include <string>

struct XPakPath {
  // For a "jar" path: the asset path inside the package (from its first "/assets/" on, without
  // the slash in front), or the path itself when it holds no "/assets/". None for any other path.
  static std::optional<std::string> IsAndroidApkFile(const std::string& filePath);
  // Packaged paths through the native helper library, others on disk. Never throws.
  static bool IsFileExistInApp(const std::string& filePath);
};
