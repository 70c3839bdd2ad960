#pragma once
// XUpdateInterface: the scripts' static facade of the update manager. An entry does nothing (or
// answers false) while no manager exists, unless it says otherwise.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/script/ScriptState.h"

class XPakFile;

class XUpdateInterface {
 public:
  static void BootUpdateCheckPakVersion(const std::optional<std::string>& osName, const std::string& domainUrl,
                                        script::LuaFunctionPtr luaFunc);
  static void BootUpdateCheckPakIndex(const std::string& domainUrl, const std::optional<std::string>& updateTag,
                                      script::LuaFunctionPtr luaFunc);
  // A count or limit the script leaves out is 0 (0 threads means the default count).
  static void BootUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc, int32_t batchCnt = 0,
                                 int32_t errMax = 0, bool bLoopTest = false);
  static void SilentUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc,
                                   int32_t batchCnt = 0, int32_t errMax = 0, bool bLoopTest = false);
  static void UpdateDownPause(bool isPauseOrResume);
  static void UpdateDownPauseSwitch();
  static void DoSwitchWorkPakFile(const std::shared_ptr<XPakFile>& toPakFile);
  static bool IsLocalPakFilesSameWithApp();
  static void DoDeleteLocalPakFile();
  // Needs no manager: starts the zip extraction (XZipLib) unless a replacement was installed.
  static bool DoUnzipApkAssets(const std::string& zipPath, const std::string& srcPath, const std::string& destPath,
                               script::LuaFunctionPtr luaFunc);
  using UnzipApkAssets = std::function<bool(const std::string& zipPath, const std::string& srcPath,
                                            const std::string& destPath, script::LuaFunctionPtr luaFunc)>;
  static void SetUnzipApkAssets(UnzipApkAssets unzip);
  static void TestComparePak(const std::string& OP, const std::string& cmpPakPath1, const std::string& cmpPakPath2);
  static void TestSilentUpdate(const std::string& OP, const std::string& remotePakUrl,
                               const std::string& remoteTargetPakVer, bool bLoop);
};
