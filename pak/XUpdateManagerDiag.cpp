// The update manager's diagnostic runs: comparing two paks, and a check plus silent download.

#include "foundation/XLog.h"
#include "pak/XPakFileBlock.h"
#include "pak/XUpdateLog.h"
#include "pak/XUpdateManager.h"

namespace {

// Opens one pak and loads both head indexes before handing it out. Either load failing is logged
// with the path and gives null, so a caller needs a single null check and does not meet a
// half-loaded pak.
std::shared_ptr<XPakFile> OpenWhole(const std::string& path) {
  auto pak = std::make_shared<XPakFile>(path, false);
  if (!pak->LoadPakMainHeadIndex()) {
    XLog::LogError("PakFile load err | main head index | ", path);
    return nullptr;
  }
  if (!pak->LoadPakExtraHeadIndex()) {
    XLog::LogError("PakFile load err | extra head index | ", path);
    return nullptr;
  }
  return pak;
}

}  // namespace

void XUpdateManager::TestComparePak(const std::string& cmpPakPath1, const std::string& cmpPakPath2) {
  // The comparison plans into the boot and silent lists; before start-up has made them there is
  // nothing to plan into.
  if (!BootUpdateBundleList || !SilentUpdateBundleList) return;
  auto first = OpenWhole(cmpPakPath1);
  if (!first) return;
  auto second = OpenWhole(cmpPakPath2);
  if (!second) return;
  // Both paks are open before either member is assigned, so a path that fails to load leaves the
  // manager's current pair in place. AnalysePakFileIndex is given no pak as an argument, so the
  // members have to be set first, and they still hold these two paks after the return.
  WorkPakFile = first;
  RemotePakFile = second;
  AnalysePakFileIndex(false);
  // Block bytes are read from the second pak, the one put in the remote role. A record whose bytes
  // or head cannot be read is still logged, with an empty name, so the log has one line for each
  // record of the snapshot.
  auto report = [&second](const char* what, const std::shared_ptr<XUpdateIndexList>& list) {
    for (const auto& r : list->Snapshot()) {
      std::string name;
      if (auto bytes = second->LoadPakBlockBytes(r)) {
        // A head that fails to parse costs only its own name; the loop goes on with the next
        // record.
        try {
          XStreamReader reader(*bytes);
          uint32_t flags = 0;
          name = XPakFileBlock::ReadPakBlockHead(reader, flags).value_or(std::string());
        } catch (const std::exception&) {
        }
      }
      XLog::LogWarning(what, name);
    }
  };
  report("BootUpdate | ", BootUpdateBundleList);
  report("SilentUpdate | ", SilentUpdateBundleList);
}

// Runs three steps, each started from the callback of the one before it, so a negative code ends
// the chain. The callbacks hold copies of the texts and do not depend on this call's arguments
// staying alive.
void XUpdateManager::TestSilentUpdate(const std::string& OP, const std::string& remotePakUrl,
                                      const std::string& remoteTargetPakVer, bool bLoop) {
  if (remotePakUrl.empty()) return;
  // The folder part keeps its slash: "a/b/x.pak" gives "a/b/", and a text without a slash gives an
  // empty domain.
  const size_t slash = remotePakUrl.find_last_of('/');
  const std::string domain = slash == std::string::npos ? std::string() : remotePakUrl.substr(0, slash + 1);
  XUpdateSay(OP, " step 1 = analyse pak ver");
  BootUpdateCheckPakVersion(std::nullopt, domain, nullptr, [this, OP, domain, remoteTargetPakVer, bLoop](
                                                               int32_t ret, const std::string& text, float) {
    if (ret < 0) {
      XLog::LogError(OP, " failed");
      XUpdateSay(OP, " end");
      return;
    }
    // An empty target version skips this check. Otherwise the texts must be identical: a target of
    // "1.2.3" against "1.2.4" stops here.
    if (!remoteTargetPakVer.empty() && remoteTargetPakVer != text) {
      XUpdateSay("remoteTargetPakVer not same with remotePakVer");
      XUpdateSay("no need update");
      XUpdateSay(OP, " end");
      return;
    }
    XUpdateSay(OP, " step 2 = analyse pak file");
    // This lambda does not capture the manager, so the lists and methods named inside it have to
    // be static members.
    BootUpdateCheckPakIndex(domain, std::nullopt, nullptr, [OP, domain, bLoop](int32_t ret, const std::string&, float) {
      if (ret < 0) {
        XLog::LogError(OP, " failed");
        XUpdateSay(OP, " end");
        return;
      }
      // In loop mode the boot records join the silent list, and this has to come before the
      // download starts so that they are part of it.
      if (bLoop && BootUpdateBundleList && SilentUpdateBundleList)
        for (const auto& r : BootUpdateBundleList->Snapshot()) SilentUpdateInsertBundle(r);
      XUpdateSay(OP, " step 3 = start silent update download");
      // A negative code is a failure, 0 the end, 2 the total as text, 3 the progress as a number
      // and 4 a thread report. Anything else, 1 included, is logged as unknown.
      SilentUpdateDownload(domain, nullptr, 5, 0,
                           [OP](int32_t code, const std::string& result, float rate, const std::string&) {
                             if (code < 0) {
                               XLog::LogError(OP, " | ", result);
                             } else if (code == 0) {
                               XUpdateSay("boot update download done");
                               XUpdateSay(OP, " end");
                             } else if (code == 2) {
                               XUpdateSay("loading Total", result);
                             } else if (code == 3) {
                               XUpdateSay("loading ", rate);
                             } else if (code == 4) {
                               XUpdateSay("thread ok");
                             } else {
                               XUpdateSay("unknown ret = ", code);
                             }
                           },
                           bLoop);
    });
  });
}
