#pragma once
// Where a path lies: inside the application package ("jar:...") or on disk, by the client's one
// set of file rules (core/XAppFile.h), which the pak code reaches under these names.

#include <optional>
#include <string>

#include "core/XAppFile.h"

struct XPakPath {
  static std::optional<std::string> IsAndroidApkFile(const std::string& filePath) {
    return XAppFile::IsAndroidApkFile(filePath);
  }
  static bool IsFileExistInApp(const std::string& filePath) { return XAppFile::IsFileExistInApp(filePath); }
};
