/*
 * Passes script calls on to the update manager after testing, on each call, that a manager exists.
 * The script function is moved along, and the manager's native callback stays null, so the result
 * reaches the script alone. Extraction of package assets is the exception: it goes to an installed
 * replacement or to the zip library and needs no manager.
 */
#include "pak/XUpdateInterface.h"

#include "pak/XUpdateManager.h"
#include "pak/XZipLib.h"

namespace {
XUpdateInterface::UnzipApkAssets gUnzip;
}  // namespace

void XUpdateInterface::BootUpdateCheckPakVersion(const std::optional<std::string>& osName,
                                                 const std::string& domainUrl, script::LuaFunctionPtr luaFunc) {
  // Without a manager the script function is dropped uncalled, so a script must not count on an
  // answer from this entry or the next ones.
  if (auto* m = XUpdateManager::Instance()) m->BootUpdateCheckPakVersion(osName, domainUrl, std::move(luaFunc), nullptr);
}

void XUpdateInterface::BootUpdateCheckPakIndex(const std::string& domainUrl, const std::optional<std::string>& updateTag,
                                               script::LuaFunctionPtr luaFunc) {
  if (auto* m = XUpdateManager::Instance()) m->BootUpdateCheckPakIndex(domainUrl, updateTag, std::move(luaFunc), nullptr);
}

void XUpdateInterface::BootUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc,
                                          int32_t batchCnt, int32_t errMax, bool bLoopTest) {
  // The null is the native callback, which comes before the loop-test flag in the manager's
  // parameter order.
  if (XUpdateManager::Instance())
    XUpdateManager::BootUpdateDownload(domainUrl, std::move(luaFunc), batchCnt, errMax, nullptr, bLoopTest);
}

void XUpdateInterface::SilentUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc,
                                            int32_t batchCnt, int32_t errMax, bool bLoopTest) {
  if (XUpdateManager::Instance())
    XUpdateManager::SilentUpdateDownload(domainUrl, std::move(luaFunc), batchCnt, errMax, nullptr, bLoopTest);
}

void XUpdateInterface::UpdateDownPause(bool isPauseOrResume) {
  if (XUpdateManager::Instance()) XUpdateManager::UpdateDownPause(isPauseOrResume);
}

void XUpdateInterface::UpdateDownPauseSwitch() {
  if (XUpdateManager::Instance()) XUpdateManager::UpdateDownPauseSwitch();
}

void XUpdateInterface::DoSwitchWorkPakFile(const std::shared_ptr<XPakFile>& toPakFile) {
  if (XUpdateManager::Instance()) XUpdateManager::SwitchWorkPakFile(toPakFile);
}

bool XUpdateInterface::IsLocalPakFilesSameWithApp() {
  // False has two meanings here: the paks differ, or there is no manager to compare them.
  return XUpdateManager::Instance() && XUpdateManager::IsLocalPakFilesSameWithApp();
}

void XUpdateInterface::DoDeleteLocalPakFile() {
  if (XUpdateManager::Instance()) XUpdateManager::DeleteLocalPakFile();
}

void XUpdateInterface::SetUnzipApkAssets(UnzipApkAssets unzip) { gUnzip = std::move(unzip); }

bool XUpdateInterface::DoUnzipApkAssets(const std::string& zipPath, const std::string& srcPath,
                                        const std::string& destPath, script::LuaFunctionPtr luaFunc) {
  // The replacement gets the script function too and has to answer it itself; installing an empty
  // function brings the zip library back.
  if (gUnzip) return gUnzip(zipPath, srcPath, destPath, std::move(luaFunc));
  return XZipLib::DoUnzipApkAssets(zipPath, srcPath, destPath, nullptr, std::move(luaFunc));
}

void XUpdateInterface::TestComparePak(const std::string&, const std::string& cmpPakPath1,
                                      const std::string& cmpPakPath2) {
  // The first string is unnamed and unused; only the two pak paths reach the manager.
  if (auto* m = XUpdateManager::Instance()) m->TestComparePak(cmpPakPath1, cmpPakPath2);
}

void XUpdateInterface::TestSilentUpdate(const std::string& OP, const std::string& remotePakUrl,
                                        const std::string& remoteTargetPakVer, bool bLoop) {
  if (auto* m = XUpdateManager::Instance()) m->TestSilentUpdate(OP, remotePakUrl, remoteTargetPakVer, bLoop);
}
