#pragma once
// XUpdateManager: keeps the installed content current in the Pak resource mode. At start-up it
// compares the application version with the update folder's, opens the package's pak head and
// index and loads the local block index; on the scripts' request it reads the content server's
// pak head (version check) and index (index check), plans the boot and silent lists, and starts
// the block downloader (pak/XUpdateDownloader.h) on them.
//
// All state is class-wide; operations run on the main thread. The lists, the loading list and the
// local block index are shared with the download threads under their own innermost locks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/XManagerName.h"
#include "core/XUManager.h"
#include "core/script/ScriptState.h"
#include "core/thread/XOpRet.h"
#include "pak/XPakFile.h"
#include "pak/XPakLocalIndex.h"
#include "pak/XUpdateDownloader.h"
#include "pak/XUpdateList.h"
#include "pak/XVersion.h"

// The update histories of the asset subsystem, which installs them.
enum class XUpdateHistory : int32_t { BootUpdate = 0, SilentUpdate = 1, BundleRequest = 2 };

class XUpdateManager : public XUManager {
 public:
  using UpdateCallback = std::function<void(int32_t ret, const std::string& result, float progress)>;
  using StringCallback = std::function<void(const std::string& s)>;
  // The asset subsystem's loader-callback form, called with (ret, nothing, nothing).
  using LoaderCallback = std::function<void(int32_t ret)>;
  using HistoryHook = std::function<void(XUpdateHistory kind, const std::optional<std::string>& name, bool reset)>;

  static XUpdateManager* Instance() { return gInstance; }
  static inline XUpdateManager* gInstance = nullptr;

  static inline const std::vector<std::string> EmptyStringArray{};
  static inline XAppVersion AppVersion;
  static inline std::shared_ptr<XPakFile> AppPakFile;
  static inline std::shared_ptr<XPakFile> LocalPakFile;
  static inline XAppVersion LocalAppVersion;
  static inline XPakVersion LocalPakVersion;
  static inline std::shared_ptr<XPakLocalIndexFile> LocalPakIndexFile;
  static inline std::shared_ptr<XPakFile> RemotePakFile;
  static inline std::shared_ptr<XPakFile> WorkPakFile;
  static inline std::shared_ptr<XUpdateNameList> BootUpdateForceBundleList;
  static inline std::shared_ptr<XUpdateNameList> SilentUpdatePriorityBundleList;
  static inline std::vector<std::shared_ptr<XPakLocalIndex>> BootUpdateDelBundles;
  static inline int64_t BootUpdateTotalSize = 0;
  static inline std::shared_ptr<XUpdateIndexList> BootUpdateBundleList;
  static inline int64_t SilentUpdateTotalSize = 0;
  static inline std::shared_ptr<XUpdateIndexList> SilentUpdateBundleList;
  static inline std::shared_ptr<XUpdateDownloader> UpdateDownloader;
  static inline std::shared_ptr<XUpdateIndexList> UpdateLoadingList;
  static inline bool IsBootWithAppVerChange = false;

  // Caps on sizes read from a remote head and index, checked before any request (settings).
  static inline std::atomic<int64_t> RemoteIndexBytesMax{64ll << 20};
  static inline std::atomic<int64_t> RemoteBlockBytesMax{256ll << 20};

  // ---- Launcher
  void InitLoad(const ManagerInitDone& done);
  bool InitStart();

  // ---- Web build
  void RequestPlatformUrlGetInfo(script::LuaFunctionPtr luaFunc, LoaderCallback csFunc);
  // The platform request's GET (three tries, time stamp); tests may install their own.
  using PlatformGet = std::function<void(const std::string& url, std::function<void(int32_t webRet,
                                                                                     const std::string& text)>)>;
  static void SetPlatformGet(PlatformGet get);

  // ---- Checks (results: script function once, released, then the native callback)
  void BootUpdateCheckPakVersion(const std::optional<std::string>& osName, const std::string& domainUrl,
                                 script::LuaFunctionPtr luaFunc, UpdateCallback csFunc);
  void BootUpdateCheckPakIndex(const std::string& domainUrl, const std::optional<std::string>& updateTag,
                               script::LuaFunctionPtr luaFunc, UpdateCallback csFunc);

  // ---- Downloads
  static void BootUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc, int32_t batchCnt,
                                 int32_t errMax, XOpRet::OpCallback csFunc, bool bLoopTest);
  static void SilentUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc, int32_t batchCnt,
                                   int32_t errMax, XOpRet::OpCallback csFunc, bool bLoopTest);
  static void UpdateDownPause(bool isPauseOrResume);
  static void UpdateDownPauseSwitch();
  // Main thread, from the downloader's final event 0.
  static void OnDownloadFinished(XUpdateDownStatus status);

  static bool IsValidResModeToUpdate();
  static void ClearLocalUpdateDir();
  static void SwitchWorkPakFile(const std::shared_ptr<XPakFile>& toPakFile);
  static bool IsLocalPakFilesSameWithApp();
  static void DeleteLocalPakFile();

  static void AddBootUpdateForceBundleName(const std::string& name);
  static void ClearBootUpdateForceBundleName();
  static int32_t GetBootUpdateDelBundlesCount();
  static std::vector<std::string> GetBootUpdateDelBundleNames();
  static int32_t GetSilentUpdateLength();
  // The whole 64-bit total.
  static int64_t GetSilentUpdateTotalSize();
  static void SilentUpdatePriorityAdd(const std::string& bundleName);

  void TestComparePak(const std::string& cmpPakPath1, const std::string& cmpPakPath2);
  void TestSilentUpdate(const std::string& OP, const std::string& remotePakUrl, const std::string& remoteTargetPakVer,
                        bool bLoop);

  // ---- Internal
  static void AnalysePakFileIndex(bool isTest);
  static void BootUpdateInsertBundle(const std::shared_ptr<XPakIndex>& index, bool isTest);
  static void SilentUpdateInsertBundle(const std::shared_ptr<XPakIndex>& index);
  static void BootUpdateDeleteLocalBundle(const std::shared_ptr<XPakLocalIndex>& index);
  // The checks of a remote head and index before they are used; the refusal text.
  static std::optional<std::string> CheckRemoteHead(const XPakFileHead& head);
  static std::optional<std::string> CheckRemoteIndexRecord(const XPakIndex& index);

  static void SetHistoryHook(HistoryHook hook);
  static void SaveHistory(XUpdateHistory kind, const std::optional<std::string>& name, bool reset);

  // Whether a version or index check is waiting for its answer.
  static bool IsCheckInFlight() { return gCheckInFlight; }
  // Whether every record that the last index check planned is in the local index with its MD5.
  static bool IsPlanStored();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void ReportCheck(const script::LuaFunctionPtr& luaFunc, const UpdateCallback& csFunc, int32_t ret,
                          const std::string& text);
  static inline bool gCheckInFlight = false;
  // Each check's answer carries the number of its start; one of an earlier check (of a manager
  // gone meanwhile) is dropped.
  static inline uint64_t gCheckGeneration = 0;
  // The last version check of this manager parsed a head and it passed the OS check.
  static inline bool gRemoteHeadChecked = false;
  // The remote version that the last index check planned the lists for, and the records planned.
  static inline std::optional<XPakVersion> gPlannedPakVersion;
  static inline std::vector<std::shared_ptr<XPakIndex>> gPlannedRecords;
  // Names handed over before InitStart created the force list.
  static inline std::vector<std::string> gEarlyForceNames;
  static inline HistoryHook gHistoryHook;
  static inline PlatformGet gPlatformGet;
};
