/*
 * Works out which blocks of a remote pak must be downloaded and keeps the local version file and
 * block index in step with what is stored. A run goes from InitStart to the version check, the
 * index check and then a boot or silent download, each using state the step before left behind.
 * AnalysePakFileIndex turns the remote index into work lists, the download threads take records
 * from them, and OnDownloadFinished writes the new version once the whole plan is stored. The two
 * checks share an in-flight flag and a generation number, so a late answer is dropped.
 */
#include "pak/XUpdateManager.h"

#include <charconv>
#include <exception>

#include "core/XEngineVarient.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Application.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XJsonUtil.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "net/XWebManager.h"
#include "pak/XUpdateBlockStore.h"
#include "pak/XUpdateFetch.h"
#include "pak/XUpdateLog.h"

namespace {

// An unset path becomes an empty string. InitStart and ClearLocalUpdateDir test for that before
// they create or clear a folder.
std::string PathOr(const XPathText& p) { return p.value_or(std::string()); }

// Deletes a folder with its content and makes it again, empty, when the guard finds it below a
// writable folder (a refusal is logged and nothing happens).
void RenewFolder(std::string_view who, const std::string& folder) {
  if (auto dir = XPathGuard::CheckFolderBelow(who, folder)) {
    XFileUtil::DirectoryDelete(*dir, false);
    XFileUtil::DirectoryCreate(*dir);
  }
}

std::string Fmt3(const XVersion& v) { return v.FormatVersion(); }

}  // namespace

// ---- Life cycle ----

void XUpdateManager::Awake() {
  mManagerName = XManagerName::Update;
  XUManager::Awake();
  // From here on the static entries find a manager, but its lists and files exist only after
  // InitStart, so many methods test them for null first.
  gInstance = this;
}

void XUpdateManager::OnDestroy() {
  OnDestroyBefore();
  // The threads go first: they take from the lists and write the local index.
  if (UpdateDownloader) {
    UpdateDownloader->Destroy();
    UpdateDownloader.reset();
  }
  // Cleared as well as released: anyone else still holding the shared list then finds it empty
  // instead of working on old records.
  if (BootUpdateForceBundleList) BootUpdateForceBundleList->Clear();
  BootUpdateForceBundleList.reset();
  if (SilentUpdatePriorityBundleList) SilentUpdatePriorityBundleList->Clear();
  SilentUpdatePriorityBundleList.reset();
  BootUpdateDelBundles.clear();
  if (BootUpdateBundleList) BootUpdateBundleList->Clear();
  BootUpdateBundleList.reset();
  BootUpdateTotalSize = 0;
  if (SilentUpdateBundleList) SilentUpdateBundleList->Clear();
  SilentUpdateBundleList.reset();
  SilentUpdateTotalSize = 0;
  if (UpdateLoadingList) UpdateLoadingList->Clear();
  UpdateLoadingList.reset();
  if (AppPakFile) AppPakFile->DestroyPakFile();
  if (LocalPakFile) LocalPakFile->DestroyPakFile();
  if (LocalPakIndexFile) LocalPakIndexFile->DestroyIndexFile();
  LocalPakIndexFile.reset();
  WorkPakFile.reset();
  // A check still waiting for its answer sees the manager gone.
  RemotePakFile.reset();
  // A stale answer returns before it resets this flag, so it has to be reset here; otherwise the
  // next manager would answer its checks with "update check busy".
  gCheckInFlight = false;
  ++gCheckGeneration;  // an answer still on its way belongs to no manager now
  gRemoteHeadChecked = false;
  gPlannedPakVersion.reset();
  gPlannedRecords.clear();
  // A newer manager may already have put itself here in its Awake, and then the pointer must stay.
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

void XUpdateManager::SetHistoryHook(HistoryHook hook) { gHistoryHook = std::move(hook); }

// Without a hook nothing is recorded. InitStart calls this once per kind with no name and the
// reset flag set.
void XUpdateManager::SaveHistory(XUpdateHistory kind, const std::optional<std::string>& name, bool reset) {
  if (gHistoryHook) gHistoryHook(kind, name, reset);
}

void XUpdateManager::SetPlatformGet(PlatformGet get) { gPlatformGet = std::move(get); }

// Gate for the pak update. In other modes InitStart ends early with success, and both checks
// return without calling back.
bool XUpdateManager::IsValidResModeToUpdate() { return XEngineVarient::GetResMode() == XResMode::Pak; }

// ---- Start-up ----

void XUpdateManager::InitLoad(const ManagerInitDone& done) {
  // Only the web mode has to wait for a network answer; the others report 0 at once.
  if (XEngineVarient::GetResMode() != XResMode::ResWebGL) {
    if (done) done(0);
    return;
  }
  RequestPlatformUrlGetInfo(nullptr, [done](int32_t ret) {
    if (done) done(ret);
  });
}

// Builds new lists, version objects and pak files, then, in pak mode, compares app versions, loads
// the package's pak and prepares the local version and index. The app version comes first because
// a change clears the update folder, and the pak version and local index are read from that folder
// afterwards. False means start-up stopped, with the reason in the manager's last error.
bool XUpdateManager::InitStart() {
  XUManager::InitStart();
  XLog::LogWarning(XEngineVarient::AppDocumentPath());
  XLog::LogWarning(XEngineVarient::AppAssetPath());

  BootUpdateForceBundleList = std::make_shared<XUpdateNameList>();
  // Names collected before this list existed move in once; emptying the early list keeps a second
  // InitStart from adding them again.
  for (const std::string& name : gEarlyForceNames) BootUpdateForceBundleList->PushBack(name);
  gEarlyForceNames.clear();
  BootUpdateDelBundles.clear();
  BootUpdateBundleList = std::make_shared<XUpdateIndexList>();
  SilentUpdatePriorityBundleList = std::make_shared<XUpdateNameList>();
  SilentUpdateBundleList = std::make_shared<XUpdateIndexList>();
  BootUpdateTotalSize = 0;
  SilentUpdateTotalSize = 0;
  if (UpdateDownloader) UpdateDownloader->Destroy();
  UpdateDownloader = std::make_shared<XUpdateDownloader>();
  UpdateLoadingList = std::make_shared<XUpdateIndexList>();

  AppVersion = XAppVersion();
  // A version text that makes the parse throw is logged and start-up goes on.
  // RequestPlatformUrlGetInfo later refuses to run if the version text is empty.
  try {
    AppVersion.FillVersionByString(engine::Application::version());
  } catch (const std::exception& e) {
    XLog::LogError("app version | ", e.what());
  }

  const std::string pakPath = PathOr(XEngineVarient::AppPakPath());
  const std::string updPakPath = PathOr(XEngineVarient::AppUpdatePakPath());
  const std::string updAssetPath = PathOr(XEngineVarient::AppUpdateAssetPath());
  const std::string cachePath = PathOr(XEngineVarient::AppUpdateCachePath());
  const std::string settingsPath = PathOr(XEngineVarient::AppDocSettingsPath());
  AppPakFile = std::make_shared<XPakFile>(pakPath + XEngineConst::XPakFileFullName, false);
  LocalPakFile = std::make_shared<XPakFile>(updPakPath + XEngineConst::XPakFileFullName, false);
  LocalAppVersion = XAppVersion(updAssetPath + XEngineConst::UpdateAppVerFullName);
  LocalPakVersion = XPakVersion(updAssetPath + XEngineConst::XPakVerFullName);
  LocalPakIndexFile = std::make_shared<XPakLocalIndexFile>(updAssetPath + XEngineConst::XPakIndexFullName);
  RemotePakFile = std::make_shared<XPakFile>();
  // RemotePakFile is a default object again, so an earlier passed check must not let an index
  // check plan on it.
  gRemoteHeadChecked = false;
  gPlannedPakVersion.reset();
  gPlannedRecords.clear();

  // A folder the guard refuses is skipped and start-up goes on; the asset folder is not in this
  // list and gets a stricter test below.
  for (const std::string& dir : {updPakPath, cachePath, settingsPath})
    if (!dir.empty())
      if (auto checked = XPathGuard::Check("XUpdateManager.InitStart", dir))
        XFileUtil::DirectoryCreate(*checked);

  SaveHistory(XUpdateHistory::BootUpdate, std::nullopt, true);
  SaveHistory(XUpdateHistory::SilentUpdate, std::nullopt, true);
  SaveHistory(XUpdateHistory::BundleRequest, std::nullopt, true);

  // Outside pak mode start-up ends here with success, and no work pak is loaded.
  if (!IsValidResModeToUpdate()) return true;
  // The version, index and block files live in the update folder, which scripts can move: it
  // must lie inside the writable folders.
  if (!updAssetPath.empty() && !XPathGuard::Check("XUpdateManager.InitStart", updAssetPath)) {
    SetManagerLastError("update folder outside the writable folders | " + updAssetPath);
    return false;
  }

  IsBootWithAppVerChange = false;
  const std::string appVerPath = LocalAppVersion.GetVersionFilePath();
  // Tested left to right: a missing file, an unreadable one and a different version text all count
  // as a change. A first run therefore takes the same path as an app upgrade.
  const bool changed = !(XFileUtil::FileExists(appVerPath) && LocalAppVersion.ReadAppVersion() &&
                         LocalAppVersion.IsSameVersionString(AppVersion));
  std::string text = "AppVer | App = " + AppVersion.FormatVersionString() +
                     " | Local = " + LocalAppVersion.FormatVersionString();
  if (changed) {
    IsBootWithAppVerChange = true;
    XUpdateSay("Clear LocalFolder When AppVer Changed");
    // Must come before the new version file is written: that file lies in the folder being cleared
    // and would be deleted with it.
    ClearLocalUpdateDir();
    LocalAppVersion = AppVersion;
    // AppVersion was made without a file path, so the path saved above is set again after the
    // assignment and before the write.
    LocalAppVersion.SetVersionFilePath(appVerPath);
    LocalAppVersion.WriteAppVersion();
    LocalAppVersion.ReadAppVersion();
    text += " | Local_New = " + LocalAppVersion.FormatVersionString();
  }
  XUpdateSay(text);

  if (!AppPakFile->LoadPakMainHeadIndex()) {
    SetManagerLastError("App PakFile load err | main head index");
    return false;
  }
  // The package's pak becomes the work pak, against which AnalysePakFileIndex compares remote
  // records that have no downloaded block.
  WorkPakFile = AppPakFile;

  // A missing version file is expected after the clearing above and is not logged, while an
  // unreadable one is. Both are rewritten from the work pak, but only after the next line has
  // logged the version found.
  bool rewrite = false;
  if (!XFileUtil::FileExists(LocalPakVersion.GetVersionFilePath())) {
    rewrite = true;
  } else if (!LocalPakVersion.ReadPakVersion()) {
    XLog::LogError("local pak ver load err");
    rewrite = true;
  }
  XUpdateSay("PakVer | Work = ", WorkPakFile->FormatFullVersion(), " | Local = ", LocalPakVersion.FormatFullVersion());
  if (rewrite) LocalPakVersion.RewritePakVersion(*WorkPakFile);

  // An index that cannot be read, as after the folder was cleared, is created anew and then read,
  // so the table in memory comes from the file.
  if (!LocalPakIndexFile->ReadPakLocalIndexFile()) {
    LocalPakIndexFile->CreatePakLocalIndexFile();
    LocalPakIndexFile->ReadPakLocalIndexFile();
  }
  int32_t localCount = 0;
  {
    // The table belongs to this lock. The inner braces release it before the count is logged.
    std::lock_guard lock(LocalPakIndexFile->GetLock());
    localCount = LocalPakIndexFile->GetLocalIndexHashTable().Count();
  }
  XUpdateSay("PakIndex = ", WorkPakFile->indexCount, " | Local = ", localCount);

  // Staged blocks and half-written index or version files of a killed run: no thread of this
  // run exists yet, and a file the local index names is never taken for one of them.
  const auto assetDir = XPathGuard::Check("XUpdateManager.InitStart", updAssetPath);
  const auto pakDir = updPakPath.empty() ? std::nullopt : XPathGuard::Check("XUpdateManager.InitStart", updPakPath);
  // The local index names bundles relative to the pak folder, so the folder and its slash are cut
  // off: with pak folder /d/pak, the file /d/pak/ui/a is looked up as ui/a. A path outside that
  // folder, or no accepted pak folder at all, gives false.
  auto indexed = [&pakDir](const std::string& path) {
    const std::string prefix = pakDir ? *pakDir + "/" : std::string();
    return pakDir && path.rfind(prefix, 0) == 0 &&
           LocalPakIndexFile->IsLocalPakIndexExist(path.substr(prefix.size()));
  };
  if (assetDir) XUpdateBlockStore::RemoveStaleStaged(*assetDir, indexed);
  // The pak folder gets its own sweep unless it lies below the asset folder just swept:
  // /d/asset/pak is passed over, /d/pak is swept. The added slash keeps /d/asset2 from counting as
  // a child of /d/asset.
  if (pakDir && (!assetDir || pakDir->rfind(*assetDir + "/", 0) != 0))
    XUpdateBlockStore::RemoveStaleStaged(*pakDir, indexed);

  // The cache folder is renewed on each pak-mode start that gets this far, whether or not the app
  // version changed.
  if (!cachePath.empty()) RenewFolder("XUpdateManager.InitStart", cachePath);
  return true;
}

// The update folders come from fields that scripts can set: each is checked with the path guard
// when it is cleared, and only the canonical path that passed is touched; a refused one is logged
// and left alone.
void XUpdateManager::ClearLocalUpdateDir() {
  const std::string asset = PathOr(XEngineVarient::AppUpdateAssetPath());
  const std::string pak = PathOr(XEngineVarient::AppUpdatePakPath());
  const std::string cache = PathOr(XEngineVarient::AppUpdateCachePath());
  if (!asset.empty()) RenewFolder("ClearLocalUpdateDir", asset);
  // Made after the asset folder is renewed, because that deletion takes along a pak folder lying
  // below it.
  if (!pak.empty())
    if (auto dir = XPathGuard::Check("ClearLocalUpdateDir", pak)) XFileUtil::DirectoryCreate(*dir);
  if (!cache.empty()) RenewFolder("ClearLocalUpdateDir", cache);
}

// ---- Web build: the platform's content address ----

void XUpdateManager::RequestPlatformUrlGetInfo(script::LuaFunctionPtr luaFunc, LoaderCallback csFunc) {
  // Native and script callers get the same code, the script through the asynchronous call. Each
  // way out of this method and of its reply handler runs this once, so a caller waits for exactly
  // one answer.
  auto finish = [luaFunc, csFunc](int32_t ret) {
    if (csFunc) csFunc(ret);
    XLuaCallUtil::CallFunctionAsync(true, luaFunc, ret);
  };
  auto success = [finish](const std::string& cdn) {
    XEngineVarient::webglPfCdn = cdn;
    XLog::LogWarning("PfCdn | ", cdn);
    finish(0);
  };
  // An address already present in the app's json wins, and then no request is made.
  if (auto cdn = XEngineVarient::jsonAppPfCdn(); cdn && !cdn->empty()) return success(*cdn);
  // The query below is built from the parts of this version, so an empty one cannot be sent.
  if (AppVersion.FormatVersionString().empty()) {
    XLog::LogError("json appVer error | ");
    return finish(-1);
  }
  // With major 1, build 2, revision 30 and the OS name web, the query is
  // ?op=101&os=web&pf=&a1=1&a3=2&a4=30&p1=0&p3=0&p4=0.
  std::string url = PathOr(XEngineVarient::jsonAppPfUrl()) + "?op=101&os=" + PathOr(XEngineVarient::OSName()) +
                    "&pf=&a1=" + std::to_string(AppVersion.major) + "&a3=" + std::to_string(AppVersion.build) +
                    "&a4=" + std::to_string(AppVersion.revision) + "&p1=0&p3=0&p4=0";
  // Both tests ask whether the text starts with a scheme. A plain host/path gets https in front,
  // while an http address is kept as it is.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) url = "https://" + url;
  XLog::LogWarning("request platform info | ", url);
  PlatformGet get = gPlatformGet;
  // An installed hook needs no web loader; only the default route through the web manager is
  // refused without one.
  if (!get && !XWebManager::WebLoader()) {
    XLog::LogError("request error | -1 | no web loader | ", url);
    return finish(-1);
  }
  if (!get)
    get = [](const std::string& u, std::function<void(int32_t, const std::string&)> cb) {
      XWebManager::HttpTryGetUrl(u, 3, true,
                                 [cb](const std::string&, int32_t webRet, const std::string& text) { cb(webRet, text); });
    };
  get(url, [url, success, finish](int32_t webRet, const std::string& reply) {
    if (webRet != 0) {
      XLog::LogError("request error | ", webRet, " | ", reply, " | ", url);
      return finish(-1);
    }
    // A reply that does not parse leaves a null tree, so it ends in the same branch as valid JSON
    // that is no object, such as a bare number.
    nlohmann::ordered_json tree;
    try {
      tree = XJsonUtil::ParseTree(reply);
    } catch (const std::exception&) {
      tree = nullptr;
    }
    if (!tree.is_object()) {
      XLog::LogError("result decode error | 0 | ", reply, " | ", url);
      return finish(-1);
    }
    // A missing or non-integer "qv_ret" counts as a failed reply, as does a missing "cdn".
    const auto ret = tree.find("qv_ret");
    // The type is tested before the value is read, because the JSON library throws when asked for
    // a number from a string.
    const bool retOk = ret != tree.end() && ret->is_number_integer() && ret->get<int64_t>() == 0;
    const auto cdn = tree.find("cdn");
    if (!retOk || cdn == tree.end() || !cdn->is_string()) {
      const auto msg = tree.find("qv_msg");
      // The log shows the code as received, or the field's own name when the reply has none.
      XLog::LogError("result ret error | ", ret != tree.end() ? ret->dump() : std::string("qv_ret"), " | ",
                     msg != tree.end() && msg->is_string() ? msg->get<std::string>() : std::string());
      return finish(-1);
    }
    XLog::LogWarning("request platform info | ", reply);
    success(cdn->get<std::string>());
  });
}

// ---- Checks ----

void XUpdateManager::ReportCheck(const script::LuaFunctionPtr& luaFunc, const UpdateCallback& csFunc, int32_t ret,
                                 const std::string& text) {
  // The script is answered first, then the native callback, with the same code and text and a rate
  // of 0. When a request has ended, its handler clears gCheckInFlight before coming here, so a
  // callback may start the next check at once.
  XLuaCallUtil::CallFunction(true, luaFunc, ret, text);
  if (csFunc) csFunc(ret, text, 0.0f);
}

// Tests a remote head before its numbers are used to size a request; a returned text means
// refused. The index size is computed in 64 bits so that a large count cannot overflow it. A count
// of 0 passes and stands for an empty index.
std::optional<std::string> XUpdateManager::CheckRemoteHead(const XPakFileHead& head) {
  const int64_t indexBytes = static_cast<int64_t>(head.indexCount) * XPakIndex::XPAK_INDEX_LENGTH;
  // The sum of offset and size is never formed: with 20 index bytes, an offset of INT64_MAX - 10
  // is larger than INT64_MAX - 20 and is refused without overflow. A negative count is caught
  // first, which keeps the subtraction in range.
  if (head.indexCount < 0 || head.indexOffset < XPakFileHead::XPAK_FILE_HEAD_LENGTH || head.dataOffset < 0 ||
      head.dataLength < 0 || indexBytes > RemoteIndexBytesMax.load() ||
      head.indexOffset > INT64_MAX - indexBytes)
    return "remote pak head refused | index " + std::to_string(head.indexCount) + " at " +
           std::to_string(head.indexOffset);
  return std::nullopt;
}

// A record must name a non-empty block that starts behind the file head, stays within the size
// limit and ends within 64 bits. One refused record makes the index check reject the whole remote
// pak, before a list or file has changed.
std::optional<std::string> XUpdateManager::CheckRemoteIndexRecord(const XPakIndex& index) {
  if (index.blockLength <= 0 || index.blockOffset < XPakFileHead::XPAK_FILE_HEAD_LENGTH ||
      index.blockLength > RemoteBlockBytesMax.load() || index.blockOffset > INT64_MAX - index.blockLength ||
      index.fileId < 0)
    return "remote pak index refused | " + std::to_string(index.fileId) + "-" + std::to_string(index.blockOffset) +
           "-" + std::to_string(index.blockLength);
  return std::nullopt;
}

// Fetches just the fixed-length head of the remote pak and compares it with the local version. The
// callback gets 0 when the versions differ, 101 when they are the same and 201 when forced bundles
// are listed; a failure gives -1 or the web result. A head that passes stays in RemotePakFile for
// the index check.
void XUpdateManager::BootUpdateCheckPakVersion(const std::optional<std::string>& osName,
                                               const std::string& domainUrl, script::LuaFunctionPtr luaFunc,
                                               UpdateCallback csFunc) {
  // Neither callback runs in this case, unlike a busy check, which is answered with -1.
  if (!IsValidResModeToUpdate() || !RemotePakFile) return;
  if (gCheckInFlight) return ReportCheck(luaFunc, csFunc, -1, "update check busy");
  gCheckInFlight = true;
  // Until this check passes, no index check may plan on an older or a default head.
  gRemoteHeadChecked = false;
  // Both checks draw from this counter and OnDestroy raises it, so an answer counts only while its
  // number is still the latest.
  const uint64_t generation = ++gCheckGeneration;
  const std::string url = domainUrl + XEngineConst::XPakFileFullName;
  // An unset OS name becomes empty, which turns the logo test below off.
  const std::string os = osName.value_or(std::string());
  XUpdateFetch::RequestRange(
      url, 0, XPakFileHead::XPAK_FILE_HEAD_LENGTH, "BootPakVer",
      [os, luaFunc, csFunc, generation](const std::string& url, int32_t webRet, const std::string& result,
                                        const std::optional<XBytes>& bytes) {
        if (generation != gCheckGeneration) return;  // of a manager that went meanwhile
        gCheckInFlight = false;
        if (webRet != 0) return ReportCheck(luaFunc, csFunc, webRet, result);
        auto head = std::make_shared<XPakFile>();
        // The length must match exactly before the reader is used; an exception while reading
        // counts as a failed read too.
        bool ok = bytes && bytes->size() == static_cast<size_t>(XPakFileHead::XPAK_FILE_HEAD_LENGTH);
        if (ok) {
          try {
            XStreamReader reader(*bytes);
            ok = head->ReadPakFileHead(reader);
          } catch (const std::exception&) {
            ok = false;
          }
        }
        if (!ok) {
          XLog::LogError("remote pak file head read failed | ", url);
          return ReportCheck(luaFunc, csFunc, -1, "remote pak file head read failed | ");
        }
        // A name shorter than three characters never matches a logo.
        if (!os.empty() && (os.size() < 3 || head->osLogo.size() < 3 || os.compare(0, 3, head->osLogo, 0, 3) != 0)) {
          // Only the first three characters were compared, and case counts: Android and Andr
          // match, Android and android do not.
          std::string text = "remote pak file wrong osLogo | local=" + os + " | remote=" + head->osLogo;
          XLog::LogError(text);
          return ReportCheck(luaFunc, csFunc, -1, text);
        }
        // Only a head of this platform is kept for the index check.
        RemotePakFile = head;
        gRemoteHeadChecked = true;
        int32_t ret = 0;
        // The result is an order, not a yes or no: below 0 the local version is lower, above 0 it
        // is higher. Both leave the code at 0, so a higher local version is answered like a lower
        // one.
        const int32_t cmp = LocalPakVersion.IsSameVersion(*head);
        if (cmp < 0) {
          XUpdateSay("LowVersion | local=", Fmt3(LocalPakVersion), " remote=", Fmt3(*head));
        } else if (cmp > 0) {
          XUpdateSay("HighVersion | local=", Fmt3(LocalPakVersion), " remote=", Fmt3(*head));
        } else {
          ret = 101;
          if (LocalPakVersion.pakPartId == 0)
            XUpdateSay("FullVersion | ver=", Fmt3(LocalPakVersion));
          else
            XUpdateSay("pakPart | local=", LocalPakVersion.pakPartId);
        }
        // Overrides 0 and 101 alike, so the caller learns of forced bundles even when the versions
        // match.
        if (BootUpdateForceBundleList && BootUpdateForceBundleList->Count() > 0) ret = 201;
        ReportCheck(luaFunc, csFunc, ret, Fmt3(*head));
      });
}

// Fetches the remote index, tests every record and plans the update from it. It needs a passed
// version check, whose head gives the offset and the count. Lists, local files and RemotePakFile
// stay as they were until all records have passed. Success answers 0 with the boot list's bytes as
// text.
void XUpdateManager::BootUpdateCheckPakIndex(const std::string& domainUrl, const std::optional<std::string>& updateTag,
                                             script::LuaFunctionPtr luaFunc, UpdateCallback csFunc) {
  if (!IsValidResModeToUpdate() || !RemotePakFile) return;
  if (gCheckInFlight) return ReportCheck(luaFunc, csFunc, -1, "update check busy");
  // A default head (count 0) would plan an empty remote pak and drop every downloaded block.
  if (!gRemoteHeadChecked) {
    XLog::LogError("no remote head");
    return ReportCheck(luaFunc, csFunc, -1, "no remote head");
  }
  // Any non-empty tag makes a test plan, in which boot blocks go on the silent list as well.
  const bool isTest = updateTag && !updateTag->empty();
  const std::string url = domainUrl + XEngineConst::XPakFileFullName;
  std::shared_ptr<XPakFile> head = RemotePakFile;
  if (auto refused = CheckRemoteHead(*head)) {
    XLog::LogError(*refused, " | ", url);
    return ReportCheck(luaFunc, csFunc, -1, *refused);
  }
  const int64_t length = static_cast<int64_t>(head->indexCount) * XPakIndex::XPAK_INDEX_LENGTH;
  const uint64_t generation = ++gCheckGeneration;
  // The head is captured, so the reply is measured against the very head it was requested with.
  auto onIndex = [isTest, head, luaFunc, csFunc, generation](const std::string& url, int32_t webRet,
                                                             const std::string& result,
                                                             const std::optional<XBytes>& bytes) {
    if (generation != gCheckGeneration || !BootUpdateBundleList) return;  // the manager went meanwhile
    gCheckInFlight = false;
    if (webRet != 0) return ReportCheck(luaFunc, csFunc, webRet, result);
    const int64_t want = static_cast<int64_t>(head->indexCount) * XPakIndex::XPAK_INDEX_LENGTH;
    // The index is read into a new object, not into the checked head, so a refused index leaves
    // RemotePakFile fit for another try.
    auto remote = std::make_shared<XPakFile>();
    remote->CopyPakFileHead(*head);
    remote->buildtime = head->buildtime;  // the version file keeps the head's build time
    std::optional<std::string> refused;
    if (want > 0 && (!bytes || static_cast<int64_t>(bytes->size()) != want)) {
      refused = "remote pak index read failed | " + url;
    } else if (want > 0) {
      try {
        XStreamReader reader(*bytes);
        remote->ReadPakFileIndex(reader);
      } catch (const std::exception& e) {
        refused = "remote pak index read failed | " + url + " | " + e.what();
      }
      const auto& values = remote->GetIndexHashTable().GetValueList();
      // Skipped after a failed read and ended by the first bad record, whose text becomes the
      // answer.
      for (int32_t i = 0; !refused && i < values.Count(); ++i)
        refused = CheckRemoteIndexRecord(*values.GetValueAt(i));
    }
    if (refused) {
      XLog::LogError(*refused);
      return ReportCheck(luaFunc, csFunc, -1, *refused);
    }
    // Set before the analysis, which reads the remote table from this member.
    RemotePakFile = remote;
    AnalysePakFileIndex(isTest);
    gPlannedPakVersion = static_cast<const XPakVersion&>(*remote);
    // Copied now because download threads take records out of the lists, while IsPlanStored later
    // needs the full plan. In a test plan boot records appear twice, which does not change its
    // result.
    gPlannedRecords = BootUpdateBundleList->Snapshot();
    for (const auto& r : SilentUpdateBundleList->Snapshot()) gPlannedRecords.push_back(r);
    // With nothing to fetch, no finished download would write the version, so it is written here.
    if (BootUpdateBundleList->Count() == 0 && SilentUpdateBundleList->Count() == 0)
      LocalPakVersion.RewritePakVersion(*remote);
    if (!BootUpdateDelBundles.empty()) LocalPakIndexFile->DeleteFromLocalIndexFile(BootUpdateDelBundles);
    ReportCheck(luaFunc, csFunc, 0, std::to_string(BootUpdateTotalSize));
  };
  // Set before the handler can run, because the handler clears it. An empty index needs no
  // request: the handler is called directly with no bytes and skips its length test.
  gCheckInFlight = true;
  if (length == 0) return onIndex(url, 0, std::string(), XBytes());
  XUpdateFetch::RequestRange(url, head->indexOffset, length, "BootPakIndex", onIndex);
}

// ---- Analysis ----

void XUpdateManager::BootUpdateInsertBundle(const std::shared_ptr<XPakIndex>& index, bool isTest) {
  // In a test plan both lists hold the same record object, and its length counts in both totals.
  // The boot total serves the check's answer; a download adds up its list anew.
  BootUpdateBundleList->PushBack(index);
  BootUpdateTotalSize += index->blockLength;
  if (isTest) SilentUpdateInsertBundle(index);
}

void XUpdateManager::SilentUpdateInsertBundle(const std::shared_ptr<XPakIndex>& index) {
  SilentUpdateBundleList->PushBack(index);
  SilentUpdateTotalSize += index->blockLength;
}

// Only notes the block. The index check removes the noted ones from the local index file after the
// analysis.
void XUpdateManager::BootUpdateDeleteLocalBundle(const std::shared_ptr<XPakLocalIndex>& index) {
  BootUpdateDelBundles.push_back(index);
}

// Places each remote record by the first source that knows its name: the downloaded blocks, then
// the work pak. An equal block there needs nothing; a different one goes on the boot list. A name
// unknown to both is split by file id. Earlier results are cleared first, so the analysis can run
// again.
void XUpdateManager::AnalysePakFileIndex(bool isTest) {
  if (!BootUpdateBundleList || !RemotePakFile) return;
  BootUpdateDelBundles.clear();
  BootUpdateBundleList->Clear();
  SilentUpdateBundleList->Clear();
  BootUpdateTotalSize = 0;
  SilentUpdateTotalSize = 0;
  auto& remoteTable = RemotePakFile->GetIndexHashTable();
  const auto& values = remoteTable.GetValueList();
  for (int32_t i = 0; i < values.Count(); ++i) {
    const std::shared_ptr<XPakIndex> r = values.GetValueAt(i);
    if (!r) continue;
    XPakLocalIndexFile::LocalPtr local;
    // A downloaded block settles the matter even when it differs: the work pak is not asked,
    // though it may hold the wanted block.
    if (LocalPakIndexFile && LocalPakIndexFile->FindLocalPakIndex(*r, local)) {
      if (!local->IsSameBlock(*r)) BootUpdateInsertBundle(r, isTest);
      continue;
    }
    XPakFile::IndexPtr work;
    // Only a record found in the file counts; any other result falls through to the split below.
    if (WorkPakFile && WorkPakFile->FindPakIndex(*r, work) == XPakFile::XPAK_INDEX_EXIST_IN_FILE) {
      if (!work->IsSameBlock(*r)) BootUpdateInsertBundle(r, isTest);
      continue;
    }
    // A file id equal to the constant still goes on the boot list; only higher ones can wait for
    // the silent download.
    if (r->fileId > XPakFile::XPAK_FILE_ID_SECOND)
      SilentUpdateInsertBundle(r);
    else
      BootUpdateInsertBundle(r, isTest);
  }
  const std::vector<std::string> forced =
      BootUpdateForceBundleList ? BootUpdateForceBundleList->Snapshot() : std::vector<std::string>();
  // A forced bundle is listed even when the stored block already matches. A name the remote pak
  // does not list is passed over.
  for (const std::string& name : forced)
    if (auto r = remoteTable.FindHashName(name)) BootUpdateInsertBundle(r, isTest);
  // Downloaded blocks that the remote pak no longer lists are dropped with the index check: the
  // installed content is to match the remote pak, and such a block would still win over the
  // package's pak.
  // Never on the strength of an empty remote index.
  if (LocalPakIndexFile && remoteTable.Count() > 0) {
    // Gathered under the lock and noted after it, so the table does not change while it is walked.
    std::vector<XPakLocalIndexFile::LocalPtr> gone;
    {
      std::lock_guard lock(LocalPakIndexFile->GetLock());
      const auto& locals = LocalPakIndexFile->GetLocalIndexHashTable().GetValueList();
      for (int32_t i = 0; i < locals.Count(); ++i) {
        auto l = locals.GetValueAt(i);
        // The key is the three name hashes, so a block whose content changed is kept here, and
        // only one whose name has gone is collected.
        if (l && !remoteTable.ContainsKey(l->hashOffset, l->hashA, l->hashB)) gone.push_back(l);
      }
    }
    for (auto& l : gone) BootUpdateDeleteLocalBundle(l);
  }
  XLog::LogWarning("AnalysePakFileIndex | boot=", BootUpdateBundleList->Count(),
                   " | silent=", SilentUpdateBundleList->Count(), " | del=", BootUpdateDelBundles.size(),
                   " | force=", forced.size());
}

// ---- Downloads ----

namespace {

// Adds up a snapshot, so the list's lock is not held through the walk. The sum has 64 bits because
// 30 blocks of 100 MiB already make 3145728000 bytes, more than a signed 32-bit number holds.
int64_t SumOf(const XUpdateIndexList& list) {
  int64_t sum = 0;
  for (const auto& r : list.Snapshot()) sum += r->blockLength;
  return sum;
}

}  // namespace

void XUpdateManager::BootUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc, int32_t batchCnt,
                                        int32_t errMax, XOpRet::OpCallback csFunc, bool bLoopTest) {
  auto d = UpdateDownloader;
  if (!d || !BootUpdateBundleList) return;
  // A start during another download is turned away without a callback, so the caller must not wait
  // for a final event.
  if (d->GetStatus() != XUpdateDownStatus::Idle) {
    XLog::LogWarning("update down not idle | ", XUpdateDownloader::StatusName(d->GetStatus()));
    return;
  }
  // A finished download can leave threads to be joined, and StartDownload gives false while
  // threads exist, so they are cleared before the new set-up.
  d->ClearUpdateLoader();
  // The bytes still listed: a download resumed after a stop counts only what is left.
  d->Prepare(XUpdateDownStatus::BootDown, domainUrl + XEngineConst::XPakFileFullName, std::move(luaFunc),
             std::move(csFunc), BootUpdateBundleList->Count(), SumOf(*BootUpdateBundleList), errMax, batchCnt,
             bLoopTest);
  // Comes after Prepare, because a downloader that is still idle refuses to start.
  d->StartDownload();
}

void XUpdateManager::SilentUpdateDownload(const std::string& domainUrl, script::LuaFunctionPtr luaFunc,
                                          int32_t batchCnt, int32_t errMax, XOpRet::OpCallback csFunc,
                                          bool bLoopTest) {
  auto d = UpdateDownloader;
  if (!d || !SilentUpdateBundleList) return;
  // Boot and silent downloads share one downloader, so a boot download under way turns this call
  // away, here without a log line.
  if (d->GetStatus() != XUpdateDownStatus::Idle) return;
  d->ClearUpdateLoader();
  d->Prepare(XUpdateDownStatus::SilentDown, domainUrl + XEngineConst::XPakFileFullName, std::move(luaFunc),
             std::move(csFunc), SilentUpdateBundleList->Count(), SumOf(*SilentUpdateBundleList), errMax, batchCnt,
             bLoopTest);
  d->StartDownload();
}

// True pauses and false resumes; without a downloader nothing happens.
void XUpdateManager::UpdateDownPause(bool isPauseOrResume) {
  if (UpdateDownloader) UpdateDownloader->PauseAllThreads(isPauseOrResume);
}

void XUpdateManager::UpdateDownPauseSwitch() {
  if (UpdateDownloader) UpdateDownloader->PauseAllThreads(!UpdateDownloader->IsDownPause());
}

void XUpdateManager::OnDownloadFinished(XUpdateDownStatus status) {
  if (!BootUpdateBundleList || !SilentUpdateBundleList) return;
  // Only the list of the finished kind is emptied; the other may still hold records for a later
  // download.
  if (status == XUpdateDownStatus::SilentDown) {
    XUpdateSay("SilentUpdate Finish");
    SilentUpdateBundleList->Clear();
  } else if (status == XUpdateDownStatus::BootDown) {
    XUpdateSay("BootUpdate Finish");
    BootUpdateBundleList->Clear();
  }
  // The version file says the content matches the remote pak only once every planned block is
  // stored, so a restart after the boot download still fetches the silent blocks, and one that
  // was given up is fetched again.
  if (gPlannedPakVersion && IsPlanStored()) LocalPakVersion.RewritePakVersion(*gPlannedPakVersion);
}

// Looks up each planned record in the local index by name and then compares the block. With 3 boot
// and 2 silent records planned, all 5 must match, so the boot blocks alone give false. An empty
// plan counts as stored, a missing local index does not.
bool XUpdateManager::IsPlanStored() {
  if (!LocalPakIndexFile) return false;
  for (const auto& r : gPlannedRecords) {
    XPakLocalIndexFile::LocalPtr local;
    if (!r || !LocalPakIndexFile->FindLocalPakIndex(*r, local) || !local->IsSameBlock(*r)) return false;
  }
  return true;
}

// ---- Lists and small operations ----

void XUpdateManager::AddBootUpdateForceBundleName(const std::string& name) {
  if (name.empty()) return;
  // Names given before InitStart (the desktop command line) still count.
  if (BootUpdateForceBundleList)
    BootUpdateForceBundleList->PushBack(name);
  else
    gEarlyForceNames.push_back(name);
}

void XUpdateManager::ClearBootUpdateForceBundleName() {
  // Both places are emptied, so a name given before InitStart cannot come back with it.
  gEarlyForceNames.clear();
  if (BootUpdateForceBundleList) BootUpdateForceBundleList->Clear();
}

int32_t XUpdateManager::GetBootUpdateDelBundlesCount() { return static_cast<int32_t>(BootUpdateDelBundles.size()); }

std::vector<std::string> XUpdateManager::GetBootUpdateDelBundleNames() {
  if (BootUpdateDelBundles.empty()) return EmptyStringArray;
  std::vector<std::string> names;
  for (const auto& l : BootUpdateDelBundles) names.push_back(l->bundleName);
  return names;
}

int32_t XUpdateManager::GetSilentUpdateLength() { return SilentUpdateBundleList ? SilentUpdateBundleList->Count() : 0; }

// This sum was made when the list was planned, whereas the count above reads the live list, which
// shrinks as threads take records.
int64_t XUpdateManager::GetSilentUpdateTotalSize() { return SilentUpdateTotalSize; }

void XUpdateManager::SilentUpdatePriorityAdd(const std::string& bundleName) {
  if (!SilentUpdateBundleList || !SilentUpdatePriorityBundleList) return;
  // A record already taken by a download thread is no longer listed, so a block under way cannot
  // be moved up. A name added twice is kept twice.
  if (!SilentUpdateBundleList->ContainsName(bundleName)) {
    XUpdateSay("bundle not in silent update list | ", bundleName);
    return;
  }
  SilentUpdatePriorityBundleList->PushBack(bundleName);
  XUpdateSay("silent update priority up | ", bundleName);
}

// Changes which pak later analyses compare with; switching to the current one does nothing. The
// logged mode comes from comparing pointers, so null or a pak other than the two held here is
// logged as UnKnown.
void XUpdateManager::SwitchWorkPakFile(const std::shared_ptr<XPakFile>& toPakFile) {
  if (toPakFile == WorkPakFile) return;
  WorkPakFile = toPakFile;
  if (toPakFile && toPakFile == AppPakFile)
    XUpdateSay("PakFileMode = App");
  else if (toPakFile && toPakFile == LocalPakFile)
    XUpdateSay("PakFileMode = Local");
  else
    XUpdateSay("PakFileMode = UnKnown");
}

bool XUpdateManager::IsLocalPakFilesSameWithApp() {
  if (!LocalPakFile || !AppPakFile) return false;
  // The local head is loaded just for this comparison. If loading fails the comparison is skipped
  // and the answer is false; the local pak is destroyed again either way.
  const bool same = LocalPakFile->LoadLocalPakFileHead() && LocalPakFile->IsSamePakFile(*AppPakFile);
  LocalPakFile->DestroyPakFile();
  return same;
}

void XUpdateManager::DeleteLocalPakFile() {
  if (!IsValidResModeToUpdate() || !LocalPakFile) return;
  // The paths are read before the pak file is destroyed, and the files are deleted after it, since
  // some platforms refuse to delete a file that is still open.
  const std::vector<std::string> paths = LocalPakFile->GetAllPakFilePaths();
  LocalPakFile->DestroyPakFile();
  for (const std::string& path : paths) {
    // A listed path need not exist on disk; those that do not are passed over without a log line.
    if (!XFileUtil::FileExists(path)) continue;
    XUpdateSay("Delete LocalPakFile | ", path);
    XFileUtil::FileDelete(path, false);
  }
}
