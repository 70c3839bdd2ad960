#pragma once
// XEngineVarient: the values that depend on the running platform profile and on switches set at
// run time: resource mode, develop mode, network switches, platform identity, every application
// folder, the desktop workspace folders and the sorting-layer table.
//
// Values are computed on first read and cached; setters (the desktop command line, the scripts)
// overwrite them. Nothing is reset by a restart. A path that cannot be had is null (with the
// error lines of the getters), never an exception. Main thread, except IsDevelopMode and
// GetResMode, which the logging gate calls from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/XSocketMode.h"
#include "foundation/XJsonUtil.h"
#include "foundation/XKVPair.h"
#include "foundation/XSortingLayer.h"

enum class XResMode : int32_t { Undefined = 0, Editor = 1, Runtime = 10, Res = 11, ResWebGL = 12, Pak = 21 };

using XPathText = std::optional<std::string>;

class XEngineVarient {
 public:
  // ---- switches
  // Read by the logging gate on any thread.
  static inline std::atomic<bool> platformDev{false};
  static inline bool platformErr = false;
  static inline bool PopErrorWin = false;
  static inline bool UsePakFirstMode = false;

  static XSocketMode GetSocketMode();  // TcpSocket on the first read while None
  static void SetSocketMode(XSocketMode mode);
  static int32_t GetSocketWithSSL();  // 0 on the first read while -1
  static void SetSocketWithSSL(int32_t v);
  static int32_t GetHeartBeatSwitch();  // 1 while -1
  static void SetHeartBeatSwitch(int32_t v);
  static int32_t GetPrintNetProtoSwitch();  // 1 while -1
  static void SetPrintNetProtoSwitch(int32_t v);
  static int32_t GetPublishModeSwitch();  // 0 while -1
  static void SetPublishModeSwitch(int32_t v);
  static int32_t GetAutoUpdate();  // 0 while -1
  // Stores the value only in the Pak mode (0 otherwise) and logs "set AutoUpdate = " + stored.
  static void SetAutoUpdate(int32_t v);

  // By platform on the first read while undefined; thread-safe.
  static XResMode GetResMode();
  // Stores and logs "set ResMode = " + the mode's name.
  static void SetResMode(XResMode mode);
  static const char* ResModeName(XResMode mode);

  // platformDev, the Windows or macOS player, or a mode below 10 (the editor). Any thread.
  static bool IsDevelopMode();

  // Test fixtures only: forgets the resource mode, the platform identity and every cached path,
  // so that the next reads compute them for the current platform profile.
  static void ResetCachedValues();
  // Test fixtures only: every switch above and the web content host back at its first value.
  static void ResetSwitches();

  // ---- platform identity (left at -1 / null in the editor)
  static int32_t OSId();
  static std::optional<std::string> OSName();
  static std::optional<std::array<char, 4>> OSLogo();

  // ---- sorting layers
  static const std::vector<XKVPair>& XSortingLayerList();
  static const std::map<std::string, XSortingLayer>& XSortingLayerNameDict();
  static const std::map<XSortingLayer, std::string>& XSortingLayerEnumDict();
  static XSortingLayer FindXSortingLayer(const std::string& name);
  static std::string FindXSortingLayer(XSortingLayer value);

  // ---- app profile (the platform's profile text is empty: every read logs "PfJson empty | ")
  // The profile record itself, and the app version record decoded from the same kind of empty
  // text: both are missing.
  static std::shared_ptr<XJsonObj> jsonAppProfile();
  static std::shared_ptr<XJsonObj> jsonAppVer() { return nullptr; }
  static XPathText jsonAppPfTitle();
  static XPathText jsonAppPfUrl();
  static XPathText jsonAppPfCdn();
  static XPathText jsonAppPfRes();
  static inline std::string webglPfCdn;

  // ---- application paths; every result ends in "/"
  static std::string DetermineAssetPakLocation_Android();
  static XPathText AppAssetPath();
  static void SetAppAssetPath(XPathText v);
  static XPathText AppPakPath();
  static void SetAppPakPath(XPathText v);
  static XPathText AppPakReservedPath();
  static void SetAppPakReservedPath(XPathText v);
  static XPathText AppDocumentPath();
  static void SetAppDocumentPath(XPathText v);
  static XPathText AppUpdateAssetPath();
  static void SetAppUpdateAssetPath(XPathText v);
  static XPathText AppUpdatePakPath();
  static void SetAppUpdatePakPath(XPathText v);
  static XPathText AppUpdatePakReservedPath();
  static void SetAppUpdatePakReservedPath(XPathText v);
  static XPathText AppUpdateCachePath();
  static void SetAppUpdateCachePath(XPathText v);
  static XPathText AppDocSettingsPath();
  static void SetAppDocSettingsPath(XPathText v);
  static XPathText AppCachePath();
  static void SetAppCachePath(XPathText v);
  static XPathText AppExternalPath();
  static void SetAppExternalPath(XPathText v);
  static std::string AppCurrentWorkPath();

  // ---- desktop workspace paths
  static std::string LocalRootPath();
  static std::string LocalBranchTag();
  static std::string LocalProjBranchRoot();  // computed on every read
  static std::string LocalDataPath();
  static std::string LocalSysRoot();
  static void SetLocalSysRoot(std::string v);
  static std::string LocalSymPath();
  static std::string LocalAssetsPartsRootPath();
  static void SetLocalAssetsPartsRootPath(std::string v);
  static std::string LocalPartsRoot();
  static void SetLocalPartsRoot(std::string v);
  static std::string LocalAssetsPath();
  static void SetLocalAssetsPath(std::string v);
  static std::string LocalAssetsPakPath();
  static void SetLocalAssetsPakPath(std::string v);
  static std::string LocalAssetsPakEtcPath();
  static void SetLocalAssetsPakEtcPath(std::string v);
  static std::string LocalSysBundlesRoot();
  static void SetLocalSysBundlesRoot(std::string v);
  static std::string LocalSysStreamBundlesRoot();
  static void SetLocalSysStreamBundlesRoot(std::string v);
  static std::string LocalXLogPath();
  static std::string LocalRootCachePath();
  static std::string LocalAssetsCachePath();
  static std::string LocalAssetsDotCachePath();
};
