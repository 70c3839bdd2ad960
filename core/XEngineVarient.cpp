/*
 * Works out the resource mode, identity and folders from the platform kind and keeps the results
 * in file-level slots. Path getters build on one another: a pak folder asks for the asset or
 * update folder, which asks in turn for the workspace or document folder, filling slots on the
 * way. A setter changes just its own slot, so folders already derived from the old value keep it;
 * overrides belong before the first read of whatever depends on them. The resource mode is atomic,
 * while the path and identity slots have no lock.
 */
#include "core/XEngineVarient.h"

#include <filesystem>
#include <mutex>

#include "core/XEngineVarientPlatform.h"
#include "core/XPlatformHooks.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "platform/qvlib/QVlib.h"

namespace {

using P = XVarientPlatform;

// Switches read by the logging gate from any thread.
std::atomic<int32_t> gResMode{0};

XSocketMode gSocketMode = XSocketMode::None;
// In these five switches -1 means not chosen yet; the getters replace it with their own default on
// the first read.
int32_t gSocketWithSSL = -1;
int32_t gHeartBeatSwitch = -1;
int32_t gPrintNetProtoSwitch = -1;
int32_t gPublishModeSwitch = -1;
int32_t gAutoUpdate = -1;

// The editor's result is -1 and null, the same as the starting values, so a separate flag has to
// record that the work was done.
struct Identity {
  bool computed = false;
  int32_t id = -1;
  std::optional<std::string> name;
  std::optional<std::array<char, 4>> logo;
};
Identity gIdentity;

// An empty slot means not computed yet or not available. Holding the slots in one struct lets
// ResetCachedValues clear them with one assignment.
struct Paths {
  XPathText appAsset, appPak, appPakReserved, appDocument, appUpdateAsset, appUpdatePak, appUpdatePakReserved,
      appUpdateCache, appDocSettings, appCache, appExternal;
  XPathText localRoot, localBranchTag, localData, localSysRoot, localSym, localAssetsPartsRoot,
      localPartsRoot, localAssets, localAssetsPak, localAssetsPakEtc, localSysBundlesRoot,
      localSysStreamBundlesRoot, localXLog, localRootCache, localAssetsCache, localAssetsDotCache;
};
Paths gPaths;

std::string Slash(std::string_view dir) { return XFileUtil::PathAddDirSeparator(dir); }

// The cached value, or the computed one stored first (a null result is stored too: the getters
// that must retry while an input is missing do not go through here).
template <class F>
const std::string& Cached(XPathText& slot, F&& compute) {
  // An empty string counts as a stored value, so the empty tag that LocalBranchTag gives for a
  // master folder is computed once. The reference points into the slot; the getters return
  // std::string and so hand out a copy.
  if (!slot) slot = compute();
  return *slot;
}
template <class F>
XPathText CachedOpt(XPathText& slot, F&& compute) {
  // A null result leaves the slot empty, so the next read runs compute again. That lets a folder
  // appear later, once the folder it is built on can be had.
  if (!slot) slot = compute();
  return slot;
}

// A path made absolute and normalised with "/" separators; a trailing separator is kept.
std::string FullPath(const std::string& path) {
  std::string text = path;
  // Done before the path is parsed, because std::filesystem on a non-Windows host takes a
  // backslash for an ordinary character and would not split there.
  for (char& c : text)
    if (c == '\\') c = '/';
  // Remembered now because the loop below strips the end separators. "D:\proj\Assets/../" turns
  // into "D:/proj/Assets/../", is normalised to "D:/proj/", stripped to "D:/proj" and gets its "/"
  // back at the end.
  bool trailing = !text.empty() && text.back() == '/';
  std::filesystem::path p(text);
  // Texts that name another system's root ("c:/", "/Users/...") are normalised lexically only.
  bool driveRoot = text.size() >= 2 && text[1] == ':';
  // A non-Windows host sees "D:/proj" as relative, and absolute() would put the current directory
  // in front of it.
  if (!driveRoot && p.is_relative()) p = std::filesystem::absolute(p);
  std::string out = p.lexically_normal().generic_string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (trailing || out.empty()) out.push_back('/');
  return out;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty search text matches at every position, so the loop below would not move past the
  // first match.
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains the search text is
  // not replaced again: "a" to "aa" turns "ba" into "baa" and stops.
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
  return text;
}

// The text after the last "/" of a folder path (its trailing "/" ignored).
std::string LastFolder(std::string_view dir) {
  // "/w/b1/" gives "b1", a name without any "/" comes back whole, and "/" gives an empty string.
  std::string s(dir);
  while (!s.empty() && s.back() == '/') s.pop_back();
  auto pos = s.rfind('/');
  return pos == std::string::npos ? s : s.substr(pos + 1);
}

// A folder path with its last `count` folders removed, keeping the trailing "/".
std::string DropFolders(std::string_view dir, int count) {
  std::string s(dir);
  // Each round strips the end separators and then cuts at the last "/". With a count of 2,
  // "/w/b1/client/branch/" becomes "/w/b1/client", then "/w/b1", and is returned as "/w/b1/".
  for (int i = 0; i < count; ++i) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    auto pos = s.rfind('/');
    s = pos == std::string::npos ? std::string() : s.substr(0, pos);
  }
  // Running out of folders gives an empty string, not "/", so a caller can tell that nothing is
  // left.
  return s.empty() ? s : Slash(s);
}

// Folds just the ASCII letters, independent of the locale; other bytes, such as those of UTF-8
// names, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Whether a file exists, for a path inside the application package ("jar...": asked of the
// native helper library under its "assets/..." name) or on disk.
bool PackageFileExist(std::string path) {
  bool inApk = false;
  if (path.rfind(XEngineConst::XAndroidApkKeyHead, 0) == 0) {
    // Cuts at the first "/assets/" and keeps the name from "assets/" on: "<package>!/assets/x/y"
    // is looked up as "assets/x/y". Without that part the whole path is passed on as a disk path.
    auto pos = path.find("/assets/");
    if (pos != std::string::npos) {
      path = path.substr(pos + 1);
      inApk = true;
    }
  }
  return qvlib_FileExist(path.c_str(), inApk ? 1 : 0) != 0;
}

// "<root>/<current work path>/<tail>" for the desktop document, cache and external folders.
XPathText DesktopWorkPath(std::string_view tail) {
  std::string root;
  // Other kinds, the macOS player among them, have no work folder here and get null.
  switch (P::Current()) {
    case P::Kind::WindowsPlayer:
    case P::Kind::WindowsEditor:
      root = XEngineConst::LocalWorkPathWin;
      break;
    case P::Kind::OSXEditor:
      root = XEngineConst::LocalWorkPathOSX;
      break;
    default:
      return std::nullopt;
  }
  // Nothing is added after the tail, so it has to be empty or end in "/" for the result to end in
  // "/".
  return root + "/" + XEngineVarient::AppCurrentWorkPath() + "/" + std::string(tail);
}

bool IsMobileOrWeb() {
  auto k = P::Current();
  return k == P::Kind::Android || k == P::Kind::IOS || k == P::Kind::WebGL;
}

// The web build's content folder below the content server, or null while its address is missing.
XPathText WebContentPath() {
  if (XEngineVarient::webglPfCdn.empty()) {
    if (P::IsEditor())
      XLog::LogError("webglPfCdn empty | ");
    else
      XLog::LogError("webglPfCdn empty when get appAssetPath");
    // Null leaves the caller's slot empty, so setting webglPfCdn later is enough for the next read
    // to succeed.
    return std::nullopt;
  }
  std::string folder = XEngineConst::LocalStreamBundlesRoot;
  // With no resource name in the profile the plain folder name is used. This read also logs the
  // profile error line, so that line in a web build does not mean the path failed.
  if (auto res = XEngineVarient::jsonAppPfRes()) folder += "_" + *res;
  return XFileUtil::PathConcat(XEngineVarient::webglPfCdn, folder + "/");
}

// Passes null through, which lets a missing base folder travel up a chain of getters without a
// check in each. The base must already end in "/", since none is put between the two parts.
XPathText Below(const XPathText& base, std::string_view dir) {
  if (!base) return std::nullopt;
  return *base + std::string(dir) + "/";
}

}  // namespace

// ---------------------------------------------------------------- switches

XSocketMode XEngineVarient::GetSocketMode() {
  // Setting None therefore works as a return to the default: the next read stores TcpSocket again.
  if (gSocketMode == XSocketMode::None) gSocketMode = XSocketMode::TcpSocket;
  return gSocketMode;
}
void XEngineVarient::SetSocketMode(XSocketMode mode) { gSocketMode = mode; }

// Setting a switch to -1 undoes the choice, and the next read stores the default. Other values,
// including ones outside 0 and 1, are kept as given.
static int32_t Defaulted(int32_t& slot, int32_t value) {
  if (slot == -1) slot = value;
  return slot;
}
int32_t XEngineVarient::GetSocketWithSSL() { return Defaulted(gSocketWithSSL, 0); }
void XEngineVarient::SetSocketWithSSL(int32_t v) { gSocketWithSSL = v; }
int32_t XEngineVarient::GetHeartBeatSwitch() { return Defaulted(gHeartBeatSwitch, 1); }
void XEngineVarient::SetHeartBeatSwitch(int32_t v) { gHeartBeatSwitch = v; }
int32_t XEngineVarient::GetPrintNetProtoSwitch() { return Defaulted(gPrintNetProtoSwitch, 1); }
void XEngineVarient::SetPrintNetProtoSwitch(int32_t v) { gPrintNetProtoSwitch = v; }
int32_t XEngineVarient::GetPublishModeSwitch() { return Defaulted(gPublishModeSwitch, 0); }
void XEngineVarient::SetPublishModeSwitch(int32_t v) { gPublishModeSwitch = v; }
int32_t XEngineVarient::GetAutoUpdate() { return Defaulted(gAutoUpdate, 0); }
void XEngineVarient::SetAutoUpdate(int32_t v) {
  // Depends on the mode at the time of the call: SetAutoUpdate(1) in Res mode stores 0, and a
  // later switch to Pak does not bring the 1 back. Set the mode first. If no mode is set yet, this
  // call settles it by platform.
  gAutoUpdate = GetResMode() == XResMode::Pak ? v : 0;
  XLog::LogWarning("set AutoUpdate = ", gAutoUpdate);
}

XResMode XEngineVarient::GetResMode() {
  int32_t mode = gResMode.load(std::memory_order_acquire);
  // 0 is Undefined, so SetResMode(Undefined) makes the next read choose by platform again.
  if (mode != 0) return static_cast<XResMode>(mode);
  XResMode byPlatform;
  switch (P::Current()) {
    case P::Kind::Android:
    case P::Kind::IOS:
      byPlatform = XResMode::Pak;
      break;
    case P::Kind::WebGL:
      byPlatform = XResMode::ResWebGL;
      break;
    case P::Kind::WindowsPlayer:
      byPlatform = XResMode::Res;
      break;
    case P::Kind::WindowsEditor:
    case P::Kind::OSXEditor:
      byPlatform = XResMode::Editor;
      break;
    default:
      byPlatform = XResMode::Pak;
      break;
  }
  int32_t expected = 0;
  // Stores the platform's choice only while the mode is still 0. If another thread set a mode
  // after the load above, the exchange fails and that mode stands; the reload below returns
  // whichever value won.
  gResMode.compare_exchange_strong(expected, static_cast<int32_t>(byPlatform), std::memory_order_acq_rel);
  return static_cast<XResMode>(gResMode.load(std::memory_order_acquire));
}

void XEngineVarient::SetResMode(XResMode mode) {
  gResMode.store(static_cast<int32_t>(mode), std::memory_order_release);
  XLog::LogWarning("set ResMode = ", ResModeName(mode));
}

const char* XEngineVarient::ResModeName(XResMode mode) {
  switch (mode) {
    case XResMode::Undefined:
      return "Undefined";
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
  return "Undefined";
}

// The mode is read last, so in a player build or with platformDev on, this call does not settle an
// undefined mode. The bound of 10 lets Editor (1) through and keeps out Runtime (10), Res (11),
// ResWebGL (12) and Pak (21).
bool XEngineVarient::IsDevelopMode() {
  auto k = P::Current();
  return platformDev || k == P::Kind::WindowsPlayer || k == P::Kind::OSXPlayer ||
         static_cast<int32_t>(GetResMode()) < 10;
}

// ---------------------------------------------------------------- identity

static void ComputeIdentity() {
  if (gIdentity.computed) return;
  // Set before the editor check, so the editor's early return also counts as computed.
  gIdentity.computed = true;
  if (P::IsEditor()) return;
  // Takes any indexable row and copies its first four elements, so the row must have at least
  // four.
  auto logo = [](const auto& row) {
    std::array<char, 4> out{};
    for (size_t i = 0; i < 4; ++i) out[i] = row[i];
    return out;
  };
  switch (P::Current()) {
    case P::Kind::WindowsPlayer:
      // The assignment replaces the whole struct, including the flag, so each case has to pass
      // true again.
      gIdentity = {true, 3, XEngineConst::OS_WIN, logo(XEngineConst::OS_LOGO_WIN)};
      break;
    case P::Kind::Android:
      gIdentity = {true, 1, XEngineConst::OS_ANDROID, logo(XEngineConst::OS_LOGO_ANDROID)};
      break;
    case P::Kind::IOS:
      gIdentity = {true, 2, XEngineConst::OS_IOS, logo(XEngineConst::OS_LOGO_IOS)};
      break;
    case P::Kind::WebGL:
      gIdentity = {true, 4, XEngineConst::OS_WEBGL, logo(XEngineConst::OS_LOGO_WEBGL)};
      break;
    // Covers the kinds without a case, such as the macOS player. They get id 0 and a name, unlike
    // the editor, which stays at -1 and null.
    default:
      gIdentity = {true, 0, XEngineConst::OS_UNKNOWN, logo(XEngineConst::OS_LOGO_UNKNOWN)};
      break;
  }
}
int32_t XEngineVarient::OSId() {
  ComputeIdentity();
  return gIdentity.id;
}
std::optional<std::string> XEngineVarient::OSName() {
  ComputeIdentity();
  return gIdentity.name;
}
std::optional<std::array<char, 4>> XEngineVarient::OSLogo() {
  ComputeIdentity();
  return gIdentity.logo;
}

// ---------------------------------------------------------------- sorting layers

const std::vector<XKVPair>& XEngineVarient::XSortingLayerList() {
  // The one source of both lookup tables below; a layer missing here cannot be found by name or by
  // value.
  static const std::vector<XKVPair> list = {
      {"Undefined", XSortingLayer::Undefined},
      {"Default", XSortingLayer::Default},
      {"MapTile", XSortingLayer::MapTile},
      {"MapDeco", XSortingLayer::MapDeco},
      {"MapClick", XSortingLayer::MapClick},
      {"MapCity", XSortingLayer::MapCity},
      {"MapRess", XSortingLayer::MapRess},
      {"MapCamp", XSortingLayer::MapCamp},
      {"MapArmy", XSortingLayer::MapArmy},
      {"MapWnd", XSortingLayer::MapWnd},
      {"MapEffect", XSortingLayer::MapEffect},
      {"MapText", XSortingLayer::MapText},
      {"MapTextDynamic", XSortingLayer::MapTextDynamic},
      {"MapHud", XSortingLayer::MapHud},
      {"UIEffect", XSortingLayer::UIEffect},
      {"UIBottom", XSortingLayer::UIBottom},
      {"UIWnd", XSortingLayer::UIWnd},
      {"UITop", XSortingLayer::UITop},
      {"UIGuide", XSortingLayer::UIGuide},
      {"UIMask", XSortingLayer::UIMask},
      {"UIWait", XSortingLayer::UIWait},
      {"UIDebug", XSortingLayer::UIDebug},
      {"UITouch", XSortingLayer::UITouch},
  };
  return list;
}
const std::map<std::string, XSortingLayer>& XEngineVarient::XSortingLayerNameDict() {
  // Built on the first call from the list and never changed afterwards, so the references handed
  // out stay valid.
  static const std::map<std::string, XSortingLayer> dict = [] {
    std::map<std::string, XSortingLayer> d;
    for (const auto& kv : XSortingLayerList()) d.emplace(kv.name, kv.sortingLayer);
    return d;
  }();
  return dict;
}
const std::map<XSortingLayer, std::string>& XEngineVarient::XSortingLayerEnumDict() {
  static const std::map<XSortingLayer, std::string> dict = [] {
    std::map<XSortingLayer, std::string> d;
    // emplace keeps the first entry for a key, so if two names shared a value, the earlier one in
    // the list would be returned.
    for (const auto& kv : XSortingLayerList()) d.emplace(kv.sortingLayer, kv.name);
    return d;
  }();
  return dict;
}
XSortingLayer XEngineVarient::FindXSortingLayer(const std::string& name) {
  const auto& d = XSortingLayerNameDict();
  auto it = d.find(name);
  // An unknown name gives the same result as the name "Undefined", so the caller cannot tell the
  // two apart.
  return it == d.end() ? XSortingLayer::Undefined : it->second;
}
std::string XEngineVarient::FindXSortingLayer(XSortingLayer value) {
  const auto& d = XSortingLayerEnumDict();
  auto it = d.find(value);
  // An unknown value gives an empty string, while Undefined itself is in the list and gives
  // "Undefined".
  return it == d.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- app profile

// The platform's profile text is empty on every build this client runs, so the profile is
// missing: each read says so and the derived values stay null.
static bool ReadAppProfile() {
  XLog::LogError("PfJson empty | ", "");
  return false;
}
std::shared_ptr<XJsonObj> XEngineVarient::jsonAppProfile() {
  ReadAppProfile();
  return nullptr;
}
XPathText XEngineVarient::jsonAppPfTitle() { return ReadAppProfile() ? XPathText() : std::nullopt; }
XPathText XEngineVarient::jsonAppPfUrl() { return ReadAppProfile() ? XPathText() : std::nullopt; }
XPathText XEngineVarient::jsonAppPfCdn() { return ReadAppProfile() ? XPathText() : std::nullopt; }
XPathText XEngineVarient::jsonAppPfRes() { return ReadAppProfile() ? XPathText() : std::nullopt; }

// ---------------------------------------------------------------- application paths

std::string XEngineVarient::DetermineAssetPakLocation_Android() {
  std::string asset = AppAssetPath().value_or("");
  std::string candidate = asset + XEngineConst::XPakDirName + "/";
  // The asset folder is tried first, by looking for the pak file itself inside it and not just for
  // the folder.
  if (PackageFileExist(candidate + XEngineConst::XPakFileFullName)) return candidate;
  return ReplaceAll(asset, "/base.apk", "/split_base_assets.apk");
}

XPathText XEngineVarient::AppAssetPath() {
  // The slot is handled by hand here and in the two pak getters below. Once filled, it is not
  // recomputed when the resource mode changes, so in the Windows editor the mode must be set
  // before the first read.
  if (gPaths.appAsset) return gPaths.appAsset;
  switch (P::Current()) {
    case P::Kind::Android:
    case P::Kind::IOS:
      gPaths.appAsset = P::StreamingAssetsPath() + "/";
      break;
    case P::Kind::WebGL:
      gPaths.appAsset = WebContentPath();  // not cached while the address is missing
      break;
    case P::Kind::WindowsEditor:
      // In web mode the Windows editor reads from the content server like a web build; in the
      // other modes it uses the workspace assets.
      if (GetResMode() == XResMode::ResWebGL)
        gPaths.appAsset = WebContentPath();
      else
        gPaths.appAsset = LocalAssetsPath();
      break;
    case P::Kind::WindowsPlayer:
    case P::Kind::OSXEditor:
      gPaths.appAsset = LocalAssetsPath();
      break;
    // No folder is known for these kinds: the slot stays empty and null is returned.
    default:
      break;
  }
  return gPaths.appAsset;
}
void XEngineVarient::SetAppAssetPath(XPathText v) { gPaths.appAsset = std::move(v); }

XPathText XEngineVarient::AppPakPath() {
  if (gPaths.appPak) return gPaths.appPak;
  // Android alone has to probe for the pak file, since it can sit in a different package from the
  // one the asset path names.
  if (P::Current() == P::Kind::Android) {
    gPaths.appPak = DetermineAssetPakLocation_Android();
  } else {
    auto asset = AppAssetPath();
    if (!asset) {
      if (P::Current() == P::Kind::WebGL) XLog::LogError("appAssetPath empty when get appPakPath");
      // Returns before the slot is touched, so the pak folder is tried again on the next read.
      return std::nullopt;
    }
    gPaths.appPak = Below(asset, XEngineConst::XPakDirName);
  }
  return gPaths.appPak;
}
void XEngineVarient::SetAppPakPath(XPathText v) { gPaths.appPak = std::move(v); }

XPathText XEngineVarient::AppPakReservedPath() {
  if (gPaths.appPakReserved) return gPaths.appPakReserved;
  auto k = P::Current();
  // Both editors take the reserved paks from the project's data folder, so an overridden asset
  // path has no effect on them there. Other kinds look below the asset folder.
  if (k == P::Kind::WindowsEditor || k == P::Kind::OSXEditor)
    gPaths.appPakReserved = P::DataPath() + "/" + XEngineConst::XPakReservedDirName + "/";
  else
    gPaths.appPakReserved = Below(AppAssetPath(), XEngineConst::XPakReservedDirName);
  return gPaths.appPakReserved;
}
void XEngineVarient::SetAppPakReservedPath(XPathText v) { gPaths.appPakReserved = std::move(v); }

// Values stored by the setters are forgotten too, not just computed ones. The switches stay as
// they are, as does webglPfCdn.
void XEngineVarient::ResetCachedValues() {
  gResMode.store(0, std::memory_order_release);
  gIdentity = Identity{};
  gPaths = Paths{};
}

// Leaves the resource mode and the paths alone. A web asset path built from the old webglPfCdn
// stays cached until ResetCachedValues is called as well.
void XEngineVarient::ResetSwitches() {
  platformDev = false;
  platformErr = PopErrorWin = UsePakFirstMode = false;
  gSocketMode = XSocketMode::None;
  gSocketWithSSL = gHeartBeatSwitch = gPrintNetProtoSwitch = gPublishModeSwitch = gAutoUpdate = -1;
  webglPfCdn.clear();
}

XPathText XEngineVarient::AppDocumentPath() {
  return CachedOpt(gPaths.appDocument, []() -> XPathText {
    switch (P::Current()) {
      case P::Kind::Android: {
        // API level 29 still uses the persistent data folder, while 30 and above ask the platform
        // hook for the external document folder. Both come without an end separator, which is
        // added below.
        std::string dir = XPlatformHooks::GetCurrentApiVersion() < 30
                              ? P::PersistentDataPath()
                              : XPlatformHooks::GetAppExternalDocumentDir();
        return dir + "/";
      }
      case P::Kind::IOS:
      case P::Kind::WebGL:
        return P::PersistentDataPath() + "/";
      default:
        return DesktopWorkPath("");
    }
  });
}
// Setting null empties the slot, so the next read computes the platform's folder again. The other
// setters that take an XPathText work the same way.
void XEngineVarient::SetAppDocumentPath(XPathText v) { gPaths.appDocument = std::move(v); }

// First step of the update chain: document folder, update folder, then its pak folders. Once read,
// it no longer follows SetAppDocumentPath.
XPathText XEngineVarient::AppUpdateAssetPath() {
  return CachedOpt(gPaths.appUpdateAsset,
                   [] { return Below(AppDocumentPath(), XEngineConst::UpdateDirName); });
}
void XEngineVarient::SetAppUpdateAssetPath(XPathText v) { gPaths.appUpdateAsset = std::move(v); }
// The first read also fills the update and document slots, so setting either of those afterwards
// does not move this folder.
XPathText XEngineVarient::AppUpdatePakPath() {
  return CachedOpt(gPaths.appUpdatePak,
                   [] { return Below(AppUpdateAssetPath(), XEngineConst::XPakDirName); });
}
void XEngineVarient::SetAppUpdatePakPath(XPathText v) { gPaths.appUpdatePak = std::move(v); }
XPathText XEngineVarient::AppUpdatePakReservedPath() {
  return CachedOpt(gPaths.appUpdatePakReserved,
                   [] { return Below(AppUpdateAssetPath(), XEngineConst::XPakReservedDirName); });
}
void XEngineVarient::SetAppUpdatePakReservedPath(XPathText v) { gPaths.appUpdatePakReserved = std::move(v); }
// Sits beside the update folder, not inside it, so an overridden update folder does not move the
// cache.
XPathText XEngineVarient::AppUpdateCachePath() {
  return CachedOpt(gPaths.appUpdateCache,
                   [] { return Below(AppDocumentPath(), XEngineConst::UpdateCacheDirName); });
}
void XEngineVarient::SetAppUpdateCachePath(XPathText v) { gPaths.appUpdateCache = std::move(v); }
XPathText XEngineVarient::AppDocSettingsPath() {
  return CachedOpt(gPaths.appDocSettings,
                   [] { return Below(AppDocumentPath(), XEngineConst::LocalSettingsDirName); });
}
void XEngineVarient::SetAppDocSettingsPath(XPathText v) { gPaths.appDocSettings = std::move(v); }

XPathText XEngineVarient::AppCachePath() {
  return CachedOpt(gPaths.appCache, []() -> XPathText {
    if (IsMobileOrWeb()) return P::TemporaryCachePath() + "/";
    // The tail carries its own "/" because DesktopWorkPath adds none. The cache thus lies inside
    // the desktop document folder.
    return DesktopWorkPath("_SysCache/");
  });
}
void XEngineVarient::SetAppCachePath(XPathText v) { gPaths.appCache = std::move(v); }

XPathText XEngineVarient::AppExternalPath() {
  return CachedOpt(gPaths.appExternal, []() -> XPathText {
    if (IsMobileOrWeb()) return P::PersistentDataPath() + "/";
    // Same text as the desktop document folder, but with a slot of its own, so either can be set
    // without the other.
    return DesktopWorkPath("");
  });
}
void XEngineVarient::SetAppExternalPath(XPathText v) { gPaths.appExternal = std::move(v); }

std::string XEngineVarient::AppCurrentWorkPath() {
  // A Windows directory uses "\\"; this host's own "/" counts as the separator too, so a
  // Windows profile run here still gives one folder name.
  std::string dir = P::CurrentDirectory();
  bool mac = P::Current() == P::Kind::OSXEditor;
  // Turns the whole directory into one folder name, so runs started from different directories get
  // separate work folders. "C:\work\game" becomes "C__work_game". On macOS a backslash is a legal
  // character in a name and is kept.
  for (char& c : dir)
    if (c == ':' || c == '/' || (!mac && c == '\\')) c = '_';
  return dir;
}

// ---------------------------------------------------------------- workspace paths

std::string XEngineVarient::LocalRootPath() {
  return Cached(gPaths.localRoot, [] {
    // The player's data folder lies at another depth than the editor's, so each has its own way up
    // to the root.
    const std::string& depth = P::Current() == P::Kind::WindowsPlayer
                                   ? XEngineConst::LocalSimulatorToAssetsDepth
                                   : XEngineConst::LocalRootToAssetsDepth;
    // The two are joined without a separator, so the depth text has to bring its own. FullPath
    // then folds the steps upward. The other workspace getters append names directly to the result
    // and rely on its end "/".
    return FullPath(P::DataPath() + depth);
  });
}
std::string XEngineVarient::LocalBranchTag() {
  return Cached(gPaths.localBranchTag, [] {
    std::string root = LocalRootPath();
    // An empty tag stands for the master workspace, and LocalProjBranchRoot tests for exactly
    // that.
    if (EqualsNoCase(LastFolder(root), XEngineConst::SVN_MASTER)) return std::string();
    // Expects the layout that LocalProjBranchRoot writes: from "/w/branches/b1/client/branch/" two
    // folders are dropped, leaving "/w/branches/b1/", whose last folder "b1" is the tag.
    return LastFolder(DropFolders(root, 2));
  });
}
std::string XEngineVarient::LocalProjBranchRoot() {
  std::string tag = LocalBranchTag();
  if (tag.empty()) return "client/master/";
  // A relative path: tag "b1" gives "branches/b1/client/branch/".
  return "branches/" + tag + "/client/branch/";
}
std::string XEngineVarient::LocalDataPath() {
  return Cached(gPaths.localData, [] { return FullPath(LocalRootPath() + XEngineConst::XPakDirName + "/"); });
}
std::string XEngineVarient::LocalSysRoot() {
  return Cached(gPaths.localSysRoot, [] {
    // The editor has no OS name, so its folder is the bare prefix; a Windows player gets the
    // prefix followed by its OS name.
    return FullPath(LocalRootPath() + XEngineConst::LocalSysPrefix + OSName().value_or("") + "/");
  });
}
// Setters that take a string always fill the slot: an empty string is kept as the value and does
// not bring the default back. Call this before reading the folders built on it.
void XEngineVarient::SetLocalSysRoot(std::string v) { gPaths.localSysRoot = std::move(v); }
std::string XEngineVarient::LocalSymPath() {
  return Cached(gPaths.localSym, [] { return LocalSysRoot() + XEngineConst::LocalSymDirName + "/"; });
}
std::string XEngineVarient::LocalAssetsPartsRootPath() {
  return Cached(gPaths.localAssetsPartsRoot,
                [] { return LocalSysRoot() + XEngineConst::LocalPartsRootName + "/"; });
}
void XEngineVarient::SetLocalAssetsPartsRootPath(std::string v) {
  gPaths.localAssetsPartsRoot = std::move(v);
}
std::string XEngineVarient::LocalPartsRoot() {
  // Starts out equal to LocalAssetsPartsRootPath, but has a separate slot so that one can be set
  // while the other keeps its default.
  return Cached(gPaths.localPartsRoot,
                [] { return LocalSysRoot() + XEngineConst::LocalPartsRootName + "/"; });
}
void XEngineVarient::SetLocalPartsRoot(std::string v) { gPaths.localPartsRoot = std::move(v); }
std::string XEngineVarient::LocalAssetsPath() {
  // On the desktop this is also what AppAssetPath returns outside web mode, so an override has to
  // come before the first read of that path too.
  return Cached(gPaths.localAssets, [] { return LocalSysRoot() + XEngineConst::LocalAssetsDirName + "/"; });
}
void XEngineVarient::SetLocalAssetsPath(std::string v) { gPaths.localAssets = std::move(v); }
std::string XEngineVarient::LocalAssetsPakPath() {
  // FullPath also tidies an assets path that was set by hand with backslashes or ".." steps.
  return Cached(gPaths.localAssetsPak,
                [] { return FullPath(LocalAssetsPath() + XEngineConst::XPakDirName + "/"); });
}
void XEngineVarient::SetLocalAssetsPakPath(std::string v) { gPaths.localAssetsPak = std::move(v); }
std::string XEngineVarient::LocalAssetsPakEtcPath() {
  return Cached(gPaths.localAssetsPakEtc,
                [] { return LocalAssetsPath() + XEngineConst::XPakReservedDirName + "/"; });
}
void XEngineVarient::SetLocalAssetsPakEtcPath(std::string v) { gPaths.localAssetsPakEtc = std::move(v); }
std::string XEngineVarient::LocalSysBundlesRoot() {
  return Cached(gPaths.localSysBundlesRoot,
                [] { return LocalSysRoot() + XEngineConst::LocalBundlesRoot + "/"; });
}
void XEngineVarient::SetLocalSysBundlesRoot(std::string v) { gPaths.localSysBundlesRoot = std::move(v); }
std::string XEngineVarient::LocalSysStreamBundlesRoot() {
  return Cached(gPaths.localSysStreamBundlesRoot, [] {
    // Points at the pak folder inside the stream bundles folder, one level deeper than
    // LocalSysBundlesRoot's single folder.
    return LocalSysRoot() + XEngineConst::LocalStreamBundlesRoot + "/" + XEngineConst::XPakDirName + "/";
  });
}
void XEngineVarient::SetLocalSysStreamBundlesRoot(std::string v) {
  gPaths.localSysStreamBundlesRoot = std::move(v);
}
std::string XEngineVarient::LocalXLogPath() {
  return Cached(gPaths.localXLog, [] {
    // Goes to the parent of the data folder: "/w/Client/Assets" gives "/w/Client/". The separator
    // is then stripped and added again below, which keeps the join right even when nothing is
    // left.
    std::string up = DropFolders(P::DataPath(), 1);
    while (!up.empty() && up.back() == '/') up.pop_back();
    return up + "/" + XEngineConst::LocalXLogDirName + "/";
  });
}
std::string XEngineVarient::LocalRootCachePath() {
  return Cached(gPaths.localRootCache, [] { return LocalRootPath() + XEngineConst::XCacheDirName + "/"; });
}
std::string XEngineVarient::LocalAssetsCachePath() {
  // Lies inside the data folder, while LocalRootCachePath uses the same folder name below the
  // workspace root.
  return Cached(gPaths.localAssetsCache,
                [] { return P::DataPath() + "/" + XEngineConst::XCacheDirName + "/"; });
}
std::string XEngineVarient::LocalAssetsDotCachePath() {
  return Cached(gPaths.localAssetsDotCache,
                [] { return P::DataPath() + "/" + XEngineConst::XDotCacheDirName + "/"; });
}
