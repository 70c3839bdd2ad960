// Where a bundle's bytes come from in each resource mode, and the debugging histories.
#include <exception>

#include "core/XEngineVarient.h"
#include "engine/Application.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "pak/XPakFileBlock.h"
#include "pak/XUpdateManager.h"
#include "res/XResourceInterface.h"
#include "res/XResourceUtility.h"

namespace {

// An unset path turns into empty text, so a join with it yields the bare bundle name instead of
// throwing.
std::string PathOr(const XPathText& p) { return p.value_or(std::string()); }

// The enumerator's own name, as the warning writes it.
const char* ModeName(XResMode mode) {
  switch (mode) {
    case XResMode::Undefined:
      return "undefined";
    case XResMode::Editor:
      return "Editor";
    case XResMode::Runtime:
      return "Runtime";
    case XResMode::Res:
      return "Res";
    case XResMode::ResWebGL:
      return "ResWebGL";
    case XResMode::Pak:
      return "Pak";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from an integer.
  return "undefined";
}

// The bundle files of the application: the local bundles folder in the editor and the Windows
// player, the package's pak folder elsewhere.
std::string BundleFilesRoot() {
  // IsBundleInLocal and LoadBundleBytes both build Res paths from this root, so the existence
  // check and the load look at the same file.
  if (engine::Application::isEditor() ||
      engine::Application::platform() == engine::RuntimePlatform::WindowsPlayer)
    return XEngineVarient::LocalSysBundlesRoot();
  return PathOr(XEngineVarient::AppPakPath());
}

// Pak mode: a downloaded block file, else the work pak's block. False when there is nothing to
// read now; true with the raw block bytes otherwise.
bool ReadPakBlock(const std::string& bundleName, std::optional<XResourceUtility::Bytes>& raw) {
  // The downloaded copy is asked first, so it wins over a block of the same name in the work pak.
  const auto localIndex = XUpdateManager::LocalPakIndexFile;
  if (localIndex && localIndex->IsLocalPakIndexExist(bundleName)) {
    if (!XResourceUtility::IsSafeBundlePathName(bundleName)) return false;
    // Folder and name are joined as they are, so the update path has to bring its own trailing
    // separator.
    const std::string filePath = PathOr(XEngineVarient::AppUpdatePakPath()) + bundleName;
    if (!XFileUtil::FileExists(filePath)) {
      // The record goes, so the next load of the bundle reads the work pak.
      try {
        // This call still returns false, even when the work pak holds the block. A throw from the
        // removal is logged and changes nothing for the caller.
        localIndex->DeleteByNameFromLocalIndexFile(bundleName);
      } catch (const std::exception& e) {
        XLog::LogError("local index removal failed | ", bundleName, " | ", e.what());
      }
      XLog::LogError("bundle in localPakIndex but lost in local | ", filePath);
      return false;
    }
    raw = XResourceUtility::LoadBytesFile(filePath, -1);
    // An empty file counts as a failure, so a true result means raw holds at least one byte.
    if (!raw || raw->empty()) {
      XLog::LogError("bundle read empty in local | ", filePath);
      return false;
    }
    return true;
  }
  const auto workPak = XUpdateManager::WorkPakFile;
  // One lookup serves both the question and the read.
  XPakFile::IndexPtr record;
  // Starting at "none" lets a null work pak fall through to the "not in pak" error below.
  int32_t where = XPakFile::XPAK_INDEX_EXIST_NONE;
  if (workPak) {
    XHashNameBlizz key;
    key.SetHashName(bundleName);
    where = workPak->FindPakIndex(key, record);
  }
  if (where == XPakFile::XPAK_INDEX_EXIST_IN_FILE) {
    // The record filled in by FindPakIndex is used directly, so the name is not hashed and
    // searched a second time.
    raw = workPak->LoadPakBlockBytes(record);
    if (!raw || raw->empty()) {
      XLog::LogError("bundle read empty in pak | ", bundleName);
      return false;
    }
    return true;
  }
  // The caller gets the same false as for an unknown bundle. IsPakRetIndexExist tells the two
  // apart: 1 for a listed block, -1 for none.
  if (where == XPakFile::XPAK_INDEX_EXIST_IN_LIST) {
    // Not an error: the block comes first in the silent update, and the loader asks again.
    XUpdateManager::SilentUpdatePriorityAdd(bundleName);
    return false;
  }
  XLog::LogError("bundle not in pak | ", bundleName);
  return false;
}

bool IsHistoryPlatform() {
  return engine::Application::isEditor() ||
         engine::Application::platform() == engine::RuntimePlatform::WindowsPlayer;
}

std::string DocumentFile(const std::string& fileName) {
  return XFileUtil::PathAddDirSeparator(PathOr(XEngineVarient::AppDocumentPath())) + fileName;
}

// Cuts at the last slash of either kind: "ui/main/a.jet" gives "a.jet". Bundles of the same file
// name in different folders therefore look alike in a history.
std::string FileNamePart(const std::string& bundleName) {
  const size_t sep = bundleName.find_last_of("/\\");
  return sep == std::string::npos ? bundleName : bundleName.substr(sep + 1);
}

void ResetHistory(const std::string& fileName) {
  XFileUtil::FileWriteText(DocumentFile(fileName), "", false);
}

void AppendHistory(const std::string& fileName, const std::string& bundleName) {
  // An empty name would otherwise add a blank line.
  if (bundleName.empty()) return;
  XFileUtil::FileAppendUnicode(DocumentFile(fileName), FileNamePart(bundleName) + "\n");
}

const std::string kBootHistory = "XBootUpdateHistory.txt";
const std::string kSilentHistory = "XSilentUpdateHistory.txt";
const std::string kRequestHistory = "XBundleRequestHistory.txt";
const std::string kPakBundlesFirst = "XPakBundles_first.txt";

}  // namespace

// The mode decides which output is filled: bytes for Pak, a path for Res, a URL for ResWebGL. In
// Pak mode a true result only says that a block was read, so the caller must still check that
// retBytes holds something.
bool XResourceUtility::LoadBundleBytes(const std::string& bundleName, std::optional<Bytes>& retBytes,
                                       std::optional<std::string>& retPath,
                                       std::optional<std::string>& retUrl) {
  // Cleared ahead of every return, so a caller reusing its variables never sees the previous
  // bundle's source after a false.
  retBytes.reset();
  retPath.reset();
  retUrl.reset();
  if (bundleName.empty()) return false;
  // Written before the mode is examined, so requests that fail below are listed too, and each
  // retry adds another line.
  SaveBundleRequestList(bundleName, false);
  switch (const XResMode mode = XEngineVarient::GetResMode()) {
    case XResMode::Pak: {
      std::optional<Bytes> raw;
      if (!ReadPakBlock(bundleName, raw)) return false;
      // Plain bundle bytes pass through unchanged; a damaged block gives none (and still true:
      // the wrapper reports the missing bytes).
      std::optional<std::string> blockName;
      // raw is given up here and must not be read afterwards.
      retBytes = XPakFileBlock::ReadPakBlockBytes(std::move(raw), blockName);
      return true;
    }
    case XResMode::Res:
      if (!IsSafeBundlePathName(bundleName)) return false;
      // Only the path is built; whether the file exists is not checked here. IsBundleInLocal does
      // that for the same path.
      retPath = BundleFilesRoot() + bundleName;
      return true;
    case XResMode::ResWebGL: {
      // The URL ends in the name this lookup returns, not in the bundle's own name; without a
      // match there is no URL to offer.
      auto hashed = XResourceInterface::FindBundleWithHashName(bundleName);
      if (!hashed) return false;
      retUrl = PathOr(XEngineVarient::AppPakPath()) + *hashed;
      return true;
    }
    case XResMode::Editor:
      XLog::LogWarning("not support in Res Editor mode");
      return false;
    // Undefined and Runtime end here; Runtime, for example, logs "unsupport resMode = Runtime".
    default:
      XLog::LogWarning("unsupport resMode = ", ModeName(mode));
      return false;
  }
}

bool XResourceUtility::IsBundleInLocal(const std::string& bundleName) {
  // An empty name counts as local, although LoadBundleBytes refuses it: there is nothing to fetch.
  if (bundleName.empty()) return true;
  switch (XEngineVarient::GetResMode()) {
    case XResMode::Pak: {
      const auto localIndex = XUpdateManager::LocalPakIndexFile;
      // The index record alone decides. The file itself is first looked for in ReadPakBlock.
      if (localIndex && localIndex->IsLocalPakIndexExist(bundleName)) return true;
      const auto workPak = XUpdateManager::WorkPakFile;
      // A block that is only listed for download gives false, as does a null work pak.
      return workPak && workPak->IsPakIndexExist(bundleName) == XPakFile::XPAK_INDEX_EXIST_IN_FILE;
    }
    case XResMode::Res:
      return IsSafeBundlePathName(bundleName) && IsFileExistInApp(BundleFilesRoot() + bundleName);
    default:
      return false;
  }
}

// The 0 of the other modes equals the "in a pak file" answer, so a caller testing for 0 goes ahead
// without waiting for a download. The index of downloaded files is not consulted, so a bundle
// already downloaded can still give 1 or -1.
int32_t XResourceUtility::IsPakRetIndexExist(const std::string& bundleName) {
  if (XEngineVarient::GetResMode() != XResMode::Pak) return 0;
  const auto workPak = XUpdateManager::WorkPakFile;
  return workPak ? workPak->IsPakIndexExist(bundleName) : XPakFile::XPAK_INDEX_EXIST_NONE;
}

// ---- Histories ------------------------------------------------------------------------------------

void XResourceUtility::SaveBootUpdateHistory(const std::string& bundleName, bool bReset) {
  if (!IsHistoryPlatform()) return;
  // A reset ignores bundleName; the name matters only when a line is appended.
  if (bReset)
    ResetHistory(kBootHistory);
  else
    AppendHistory(kBootHistory, bundleName);
}

void XResourceUtility::SaveSilentUpdateList(const std::string& bundleName, bool bReset) {
  if (!IsHistoryPlatform()) return;
  if (bReset)
    ResetHistory(kSilentHistory);
  else
    AppendHistory(kSilentHistory, bundleName);
}

void XResourceUtility::SaveBundleRequestList(const std::string& bundleName, bool bReset) {
  if (!IsHistoryPlatform()) return;
  if (bReset) {
    ResetHistory(kRequestHistory);
    // Both files are emptied together, while the append below goes to the request history alone.
    ResetHistory(kPakBundlesFirst);
    return;
  }
  // Compares the enumerators by number: modes below Runtime leave no line. Reordering XResMode
  // would change which modes are recorded.
  if (static_cast<int32_t>(XEngineVarient::GetResMode()) >= static_cast<int32_t>(XResMode::Runtime))
    AppendHistory(kRequestHistory, bundleName);
}

void XResourceUtility::SaveBundleGroupStatus(const std::optional<std::string>& fileTitle,
                                             const std::string& text, bool bAppend) {
  if (!IsHistoryPlatform()) return;
  // Without a title the text goes to XBundleGroupStatus.txt.
  const std::string title = fileTitle.value_or("XBundleGroupStatus");
  // The title names a file of the document folder, nothing else.
  if (title.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || title == "..") return;
  const std::string path = DocumentFile(title + ".txt");
  if (!IsPathValid(path)) return;
  // A failed write ends as a log line, so a status dump cannot interrupt the caller.
  try {
    if (bAppend)
      XFileUtil::FileAppendUnicode(path, text);
    else
      XFileUtil::FileWriteText(path, text, false);
  } catch (const std::exception& e) {
    XLog::Log(e.what());
  }
}
