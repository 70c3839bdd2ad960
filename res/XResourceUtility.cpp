// The resource utility's names, URLs, tags, file forwards and forwards to the manager. Where
// bundle bytes come from, and the histories, are in XResourceUtilityBytes.cpp.
#include "res/XResourceUtility.h"

#include "res/XUISpriteAtlasListener.h"

#include <string_view>

#include "core/XAppFile.h"
#include "core/XEngineVarient.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "foundation/XSafeName.h"
#include "foundation/XString.h"
#include "foundation/XUtility.h"
#include "res/XResource.h"
#include "res/XResourceManager.h"
#include "res/XResourceTag.h"

namespace {

// An empty piece has to be turned away: find would match it again and again and the loop would not
// end. The search goes on at the cut, not before it, so a match that the cut itself creates across
// its edge stays: taking "ab" from "aabb" leaves "ab".
std::string RemoveAll(std::string s, std::string_view what) {
  if (what.empty()) return s;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
    s.erase(at, what.size());
  return s;
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

bool StartsWithIgnoreCase(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    // Folds A to Z only, so the result does not depend on the locale and other bytes must match
    // exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(s[i]) != lower(head[i])) return false;
  }
  return true;
}

// s unchanged when empty, when len is 0 or begin negative, or when the piece does not fit;
// a negative len runs to the end.
std::string UrlSubString(const std::string& s, int begin, int len) {
  if (s.empty() || len == 0 || begin < 0) return s;
  if (len < 0) return begin <= static_cast<int>(s.size()) ? s.substr(static_cast<size_t>(begin)) : s;
  // A piece that runs over the end returns the whole text, not a shortened piece: "https" with
  // begin 4 gives "s" for len 1 and "https" for len 2.
  if (begin < static_cast<int>(s.size()) && begin + len <= static_cast<int>(s.size()))
    return s.substr(static_cast<size_t>(begin), static_cast<size_t>(len));
  return s;
}

// May be null, so the forwards below test it and, without a manager, answer false, 0 or nullopt,
// or do nothing.
XResourceManager* Manager() { return XResourceManager::Instance(); }

}  // namespace

// One placeholder object, made at the first call. The reference is to the shared pointer itself,
// so an assignment through it would change the object for later callers too.
std::shared_ptr<engine::Object>& XResourceUtility::UndefObject() {
  static std::shared_ptr<engine::Object> object = std::make_shared<engine::Object>("UndefObject");
  return object;
}

// ---- Files --------------------------------------------------------------------------------------

std::optional<std::string> XResourceUtility::IsAndroidApkFile(const std::string& filePath) {
  return XAppFile::IsAndroidApkFile(filePath);
}
std::string XResourceUtility::ConvertToAndroidAAssetPath(const std::string& strApkJarPath) {
  return XAppFile::ConvertToAndroidAAssetPath(strApkJarPath);
}
std::optional<XResourceUtility::Bytes> XResourceUtility::LoadBytesFile(const std::string& filePath,
                                                                       int32_t readBytesMax) {
  return XAppFile::LoadBytesFile(filePath, readBytesMax);
}
std::optional<std::string> XResourceUtility::LoadTextFile(const std::string& filePath) {
  return XAppFile::LoadTextFile(filePath);
}
int64_t XResourceUtility::GetFileLength(const std::string& filePath) {
  return XAppFile::GetFileLength(filePath);
}
bool XResourceUtility::IsFileExistInApp(const std::string& filePath) {
  return XAppFile::IsFileExistInApp(filePath);
}
bool XResourceUtility::CopyFromAppToLocal(const std::string& appFilePath, const std::string& localFilePath) {
  return XAppFile::CopyFromAppToLocal(appFilePath, localFilePath);
}
std::shared_ptr<engine::Texture2D> XResourceUtility::LoadFileToTexture2D(const std::string& strImgPath,
                                                                         int32_t readBytesMax) {
  return XAppFile::LoadFileToTexture2D(strImgPath, readBytesMax);
}
// Checks the text alone, not whether a file exists. An embedded zero byte is refused because C
// file functions would stop there and use a different, shorter path.
bool XResourceUtility::IsPathValid(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

bool XResourceUtility::IsSafeBundlePathName(const std::string& bundleName) {
  // The rule the block writer and the block deleter use for the same folder.
  const bool safe = XSafeName::IsSafe(bundleName, XNameRule::BlockFile);
  if (!safe) XLog::LogWarning("bundle name refused as a path | ", bundleName);
  return safe;
}

// ---- URLs ---------------------------------------------------------------------------------------

std::string XResourceUtility::UrlFixHttpEndWithSeparator(const std::string& url, bool bEndWithSeparator) {
  // An empty address stays empty instead of becoming "/". Below, only one closing slash is taken
  // off: "a//" becomes "a/".
  if (url.empty()) return url;
  const bool ends = url.back() == '/';
  if (bEndWithSeparator && !ends) return url + "/";
  if (!bEndWithSeparator && ends) return url.substr(0, url.size() - 1);
  return url;
}

// Adds a missing scheme or swaps http and https, ignoring case in the test. An address that
// already has the wanted scheme comes back unchanged, with its capitals.
std::string XResourceUtility::UrlFixHttpHead(const std::string& url, bool bHttps) {
  if (url.empty()) return url;
  if (!StartsWithIgnoreCase(url, "http")) return (bHttps ? "https://" : "http://") + url;
  // Has to be asked separately, since "https" also passes the "http" test above. The number of
  // letters to cut depends on it: 4 for "http", 5 for "https", both leaving the text from the
  // colon on.
  const bool isHttps = StartsWithIgnoreCase(url, "https");
  if (bHttps) return isHttps ? url : "https" + UrlSubString(url, 4, -1);
  return isHttps ? "http" + UrlSubString(url, 5, -1) : url;
}

// ---- Bundle kinds and names -----------------------------------------------------------------------

bool XResourceUtility::IsResMode(int32_t resMode) {
  return static_cast<int32_t>(XEngineVarient::GetResMode()) == resMode;
}

// Compares case-sensitively, unlike the other kind tests below, and by the start of the name: one
// matching head is enough.
bool XResourceUtility::IsLuaBundle(const std::string& bundleName) {
  if (bundleName.empty()) return false;
  for (const std::string* head : {static_cast<const std::string*>(&XEngineConst::ResDirLuaName),
                                  static_cast<const std::string*>(&XEngineConst::BundleName_Lua),
                                  static_cast<const std::string*>(&XEngineConst::BundleName_Lua_conf),
                                  static_cast<const std::string*>(&XEngineConst::BundleName_Lua_wnd),
                                  static_cast<const std::string*>(&XEngineConst::BundleName_Lua_protobuf)})
    if (StartsWith(bundleName, *head)) return true;
  return false;
}
bool XResourceUtility::IsFontBundle(const std::string& bundleName) {
  return StartsWithIgnoreCase(bundleName, XEngineConst::BundleName_Fonts);
}
bool XResourceUtility::IsShaderBundle(const std::string& bundleName) {
  return StartsWithIgnoreCase(bundleName, XEngineConst::BundleName_Shaders);
}
bool XResourceUtility::IsBehavTreeBundle(const std::string& bundleName) {
  return StartsWithIgnoreCase(bundleName, XEngineConst::BundleName_XBehavTree);
}
bool XResourceUtility::IsTexxMetaBundle(const std::string& bundleName) {
  return StartsWithIgnoreCase(bundleName, XEngineConst::BundleName_TexxMeta);
}
bool XResourceUtility::IsManifestResBundle(const std::string& bundleName) {
  return StartsWithIgnoreCase(bundleName, XEngineConst::ResManifestResName);
}

// In the web build the name comes from the downloaded bundle list and is empty while none is
// stored. Other modes use the fixed name.
std::string XResourceUtility::GetManifestResBundleName() {
  if (XEngineVarient::GetResMode() == XResMode::ResWebGL)
    return XResourceManager::MANIFEST_RES_BUNDLE.value_or(std::string());
  return XEngineConst::ResManifestResBundleName;
}

// The name goes to the manifest as it stands. No manifest gives an empty list, which looks the
// same to the caller as a bundle without dependencies.
std::vector<std::string> XResourceUtility::GetBundleDependList(const std::string& bundleName) {
  if (!XResourceManager::RES_MANIFEST) return EmptyStringArray;
  return XResourceManager::RES_MANIFEST->GetAllDependencies(bundleName);
}

// Adds up the dependency counts of the listed bundles, whose names are first put through
// FormatBundleNameByPath. Dependencies in common are counted again for each bundle: two bundles
// with three each, one of them shared, give 6, not 5.
int32_t XResourceUtility::GetBundleAllDependCount(const std::vector<std::string>& bundleNameList) {
  if (!XResourceManager::RES_MANIFEST || bundleNameList.empty()) return 0;
  int32_t count = 0;
  for (const std::string& name : bundleNameList)
    count += static_cast<int32_t>(
        XResourceManager::RES_MANIFEST->GetAllDependencies(XUtility::FormatBundleNameByPath(name, true))
            .size());
  return count;
}

// Both extensions are removed wherever they occur, not only at the end.
std::string XResourceUtility::FormatAtlasAssetPath(const std::string& bundleName) {
  return RemoveAll(RemoveAll(bundleName, XEngineConst::XBundleExt), XEngineConst::XSpriteAtlasExt);
}

std::string XResourceUtility::FormatAtlasSpritePath(const std::string& assetPath) {
  return RemoveAll(assetPath, XEngineConst::PngExt);
}

// ---- Forwards to the manager ----------------------------------------------------------------------

bool XResourceUtility::IsBundleLoaded(const std::string& bundleName) {
  return Manager() && Manager()->IsBundleLoaded(bundleName);
}
bool XResourceUtility::IsInLoaderList(const std::string& bundleName) {
  return Manager() && Manager()->IsInLoaderList(bundleName);
}
int32_t XResourceUtility::GetMainLoadersCount() { return Manager() ? Manager()->GetMainLoadersCount() : 0; }
void XResourceUtility::AddBundleNameBindToTag(const std::string& bundleName, const std::string& resTag) {
  if (Manager()) Manager()->AddBundleNameBindToTag(bundleName, resTag);
}
std::optional<std::string> XResourceUtility::FindResTagBinToBundleName(const std::string& bundleName) {
  return Manager() ? Manager()->FindResTagBinToBundleName(bundleName) : std::nullopt;
}
void XResourceUtility::AddBundleNamePrefixBindToTag(const std::string& namePrefix,
                                                    const std::string& resTag) {
  if (Manager()) Manager()->AddBundleNamePrefixBindToTag(namePrefix, resTag);
}
std::optional<std::string> XResourceUtility::FindResTagBinToNamePrefix(const std::string& bundleName) {
  return Manager() ? Manager()->FindResTagBinToNamePrefix(bundleName) : std::nullopt;
}

// ---- Tags -------------------------------------------------------------------------------------------

bool XResourceUtility::IsPersistResourceTag(const std::string& resTag, XResClearMode clearMode) {
  // ForceClear and DestroyClear come first: under them no tag persists. Otherwise "game" persists,
  // and "lua" only in the web build, where InitLoad preloads the base Lua bundles under that tag.
  if (clearMode == XResClearMode::ForceClear || clearMode == XResClearMode::DestroyClear) return false;
  return resTag == XResourceTag::RESOURCE_TAG_GAME ||
         (resTag == XResourceTag::RESOURCE_TAG_LUA && XEngineVarient::GetResMode() == XResMode::ResWebGL);
}

// Takes one of the two known heads off the name and derives the tag from what follows. The fixed
// beginnings are tried before the bound prefixes, so a binding cannot override them; a name
// without either head gives nullopt at once.
std::optional<std::string> XResourceUtility::GetResTagFromSpriteAtlasBundle(const std::string& bundleName) {
  std::string rest;
  if (StartsWith(bundleName, XEngineConst::LocalResUITexxBundleHead))
    rest = bundleName.substr(XEngineConst::LocalResUITexxBundleHead.size());
  else if (StartsWith(bundleName, XEngineConst::LocalResTSTexxBundleHead))
    rest = bundleName.substr(XEngineConst::LocalResTSTexxBundleHead.size());
  else {
    XLog::LogWarning("SpriteAtlas BundleName not Match Tag ", bundleName);
    return std::nullopt;
  }
  if (StartsWith(rest, XEngineConst::LocalTexTag_stage)) return XResourceTag::RESOURCE_TAG_STAGE;
  if (StartsWith(rest, XEngineConst::LocalTexTag_scene)) return XResourceTag::RESOURCE_TAG_SCENE;
  if (StartsWith(rest, XEngineConst::LocalTexTag_ui) || StartsWith(rest, XEngineConst::LocalTexTag_wnd))
    return XResourceTag::RESOURCE_TAG_UI;
  // Looks up the rest, so a prefix bound for this purpose has to be given without the head.
  if (auto bound = FindResTagBinToNamePrefix(rest)) return bound;
  XLog::LogWarning("SpriteAtlas BundleName not Match Tag ", bundleName);
  return std::nullopt;
}

// Returns a tag only when it differs from inTag and should replace it; nullopt means no change.
// For an atlas without a binding of its own whose name after the head begins with
// LocalTexTag_stage, "battle" gives "stage", while "stage", "game" and an empty tag give nullopt.
std::optional<std::string> XResourceUtility::CheckSpriteAtlasBundleTag(const std::string& bundleName,
                                                                       const std::string& inTag) {
  if (XResourceTag::IsPresetResTag(inTag)) return std::nullopt;
  // Other bundles leave here, before GetResTagFromSpriteAtlasBundle would log a warning for names
  // that are not meant to match.
  if (bundleName.find(XEngineConst::XSpriteAtlasExt) == std::string::npos) return std::nullopt;
  // A tag bound to this very bundle takes precedence, so the rule based on its name stays out.
  if (FindResTagBinToBundleName(bundleName)) return std::nullopt;
  auto tag = GetResTagFromSpriteAtlasBundle(bundleName);
  if (tag && !inTag.empty() && *tag != inTag) return tag;
  return std::nullopt;
}

std::shared_ptr<engine::Sprite> XResourceUtility::GetSpriteInSpriteAtlas(const engine::SpriteAtlas* atlas,
                                                                         const std::string& sprName) {
  if (!atlas || atlas->IsDestroyed()) return nullptr;
  return atlas->GetSprite(sprName);
}

void XResourceUtility::ReloadSpriteAtlas(const std::string& bundleName) {
  XUISpriteAtlasListener::ReloadSpriteAtlas(bundleName);
}

// ---- Asset helpers --------------------------------------------------------------------------------

std::shared_ptr<engine::Object> XResourceUtility::GetUObjectFromRequestAsset(
    const engine::AssetType& objType, const engine::AssetBundleRequest* request, const XResource* res,
    const std::string& assetPath) {
  if (!request) return nullptr;
  std::shared_ptr<engine::Object> asset = request->asset();
  if (!asset) return nullptr;
  // For a sprite in an atlas bundle the request yields the atlas, and the sprite is then picked
  // from it by the asset path without PngExt. Types are compared by address, which relies on
  // AssetTypeOf returning the same object for a type each time.
  if (res && res->IsSpriteAtlasBundle() && &objType == &engine::AssetTypeOf<engine::Sprite>()) {
    auto* atlas = dynamic_cast<engine::SpriteAtlas*>(asset.get());
    if (!atlas) {
      XLog::LogError("lost asset in bundle | ", res->GetBundleName(), " | ", assetPath);
      return nullptr;
    }
    return atlas->GetSprite(FormatAtlasSpritePath(assetPath));
  }
  return asset;
}
