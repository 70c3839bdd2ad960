/*
 * Tells package paths from disk paths by their prefix and answers whether a file exists in either
 * place, taking an exception as no.
 */
#include "pak/XPakPath.h"

#include "foundation/XFileUtil.h"
#include "pak/QVlibFile.h"
#include "foundation/XEngineConst.h"

std::optional<std::string> XPakPath::IsAndroidApkFile(const std::string& filePath) {
  if (filePath.rfind(XEngineConst::XAndroidApkKeyHead, 0) != 0) return std::nullopt;
  const size_t at = filePath.find("/assets/");
  if (at == std::string::npos) return filePath;
  // Drops the slash too: a path ending in "!/assets/a.bin" gives "assets/a.bin".
  return filePath.substr(at + 1);
}

bool XPakPath::IsFileExistInApp(const std::string& filePath) {
  try {
    if (IsAndroidApkFile(filePath)) return QVlibFile::FileExist(filePath);
    return XFileUtil::FileExists(filePath);
  } catch (const std::exception&) {
    return false;
  }
}
