#pragma once
// XResourceUtility: the resource subsystem's static helpers. Where a bundle's bytes come from in
// each resource mode (a downloaded block file, a block of the work pak, a bundle file of the
// application, a URL); the file rules (forwarded to core/XAppFile.h, shared with the layers
// below); URL fixes; the debugging histories of the editor and the Windows player; bundle kinds
// and names; the tag of sprite-atlas bundles; forwards to the resource manager; and asset helpers
// for the loaders. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/AssetType.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/SpriteAtlas.h"
#include "engine/Texture2D.h"
#include "res/XResClearMode.h"

class XResource;

class XResourceUtility {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // A plain engine object the loaders use as the marker of a missing asset.
  static std::shared_ptr<engine::Object>& UndefObject();
  static inline std::vector<std::string> EmptyStringArray{};
  // Script-visible; the system itself does not use it.
  static inline std::optional<std::map<std::string, std::string>> texxDict;

  // ---- Bundle bytes
  // Where the bundle comes from: exactly one output is set on success, all are none on entry.
  static bool LoadBundleBytes(const std::string& bundleName, std::optional<Bytes>& retBytes,
                              std::optional<std::string>& retPath, std::optional<std::string>& retUrl);
  static bool IsBundleInLocal(const std::string& bundleName);
  // Pak mode: the work pak's answer (-1 none, 0 in a pak file, 1 only listed for download), -1
  // without a work pak; every other mode 0.
  static int32_t IsPakRetIndexExist(const std::string& bundleName);
  static void OnLostBundleLocation(const std::string& bundleName) { (void)bundleName; }

  // ---- Files (inside the Android package or on disk)
  static std::optional<std::string> IsAndroidApkFile(const std::string& filePath);
  static std::string ConvertToAndroidAAssetPath(const std::string& strApkJarPath);
  static std::optional<Bytes> LoadBytesFile(const std::string& filePath, int32_t readBytesMax);
  static std::optional<std::string> LoadTextFile(const std::string& filePath);
  static int64_t GetFileLength(const std::string& filePath);
  static bool IsFileExistInApp(const std::string& filePath);
  static bool CopyFromAppToLocal(const std::string& appFilePath, const std::string& localFilePath);
  static std::shared_ptr<engine::Texture2D> LoadFileToTexture2D(const std::string& strImgPath,
                                                                int32_t readBytesMax);
  // Not empty and free of the characters paths may not hold here (NUL).
  static bool IsPathValid(const std::string& path);

  // ---- URLs
  static std::string UrlFixHttpEndWithSeparator(const std::string& url, bool bEndWithSeparator);
  static std::string UrlFixHttpHead(const std::string& url, bool bHttps);

  // ---- Histories and status (editor and Windows player only; elsewhere they return at once)
  static void SaveBootUpdateHistory(const std::string& bundleName, bool bReset);
  static void SaveSilentUpdateList(const std::string& bundleName, bool bReset);
  static void SaveBundleRequestList(const std::string& bundleName, bool bReset);
  static void SaveBundleGroupStatus(const std::optional<std::string>& fileTitle, const std::string& text,
                                    bool bAppend);

  // ---- Bundle kinds and names
  static bool IsResMode(int32_t resMode);
  static bool IsLuaBundle(const std::string& bundleName);
  static bool IsFontBundle(const std::string& bundleName);
  static bool IsShaderBundle(const std::string& bundleName);
  static bool IsBehavTreeBundle(const std::string& bundleName);
  static bool IsTexxMetaBundle(const std::string& bundleName);
  static bool IsManifestResBundle(const std::string& bundleName);
  static std::string GetManifestResBundleName();
  static std::vector<std::string> GetBundleDependList(const std::string& bundleName);
  static int32_t GetBundleAllDependCount(const std::vector<std::string>& bundleNameList);
  // The bundle name with every ".jet" and every ".spriteatlas" removed: the atlas's asset path
  // inside its bundle.
  static std::string FormatAtlasAssetPath(const std::string& bundleName);
  // The asset path with every ".png" removed: a sprite's name inside its atlas.
  static std::string FormatAtlasSpritePath(const std::string& assetPath);

  // ---- Forwards to the resource manager (neutral values without one)
  static bool IsBundleLoaded(const std::string& bundleName);
  static bool IsInLoaderList(const std::string& bundleName);
  static int32_t GetMainLoadersCount();
  static void AddBundleNameBindToTag(const std::string& bundleName, const std::string& resTag);
  static std::optional<std::string> FindResTagBinToBundleName(const std::string& bundleName);
  static void AddBundleNamePrefixBindToTag(const std::string& namePrefix, const std::string& resTag);
  static std::optional<std::string> FindResTagBinToNamePrefix(const std::string& bundleName);

  // ---- Tags
  // Whether a group of this tag survives a clear of this mode.
  static bool IsPersistResourceTag(const std::string& resTag, XResClearMode clearMode);
  static std::optional<std::string> GetResTagFromSpriteAtlasBundle(const std::string& bundleName);
  // The tag an atlas bundle must use instead of inTag, or none when inTag may stand.
  static std::optional<std::string> CheckSpriteAtlasBundleTag(const std::string& bundleName,
                                                              const std::string& inTag);
  static std::shared_ptr<engine::Sprite> GetSpriteInSpriteAtlas(const engine::SpriteAtlas* atlas,
                                                                const std::string& sprName);
  static void ReloadSpriteAtlas(const std::string& bundleName);

  // ---- Asset helpers for the loaders
  static std::shared_ptr<engine::Object> GetUObjectFromRequestAsset(const engine::AssetType& objType,
                                                                    const engine::AssetBundleRequest* request,
                                                                    const XResource* res,
                                                                    const std::string& assetPath);
  // A bundle-only request: the engine's base object type, for which no asset is loaded.
  static bool IsNoNeedLoadAssetByType(const engine::AssetType& objType) {
    return &objType == &engine::AssetTypeOf<engine::Object>();
  }
  template <class T>
  static bool IsNoNeedLoadAsset() {
    return std::is_same_v<T, engine::Object>;
  }
  template <class T>
  static bool IsNeedLoadProgress() {
    return std::is_same_v<T, engine::Object> || std::is_same_v<T, engine::SpriteAtlas>;
  }
  // There is no editor asset store here, as in a player: always null.
  template <class T>
  static std::shared_ptr<T> FindResourceInEditor(const std::string& bundleName, const std::string& bundlePath,
                                                 const std::string& assetPath, bool bLogError) {
    (void)bundleName, (void)bundlePath, (void)assetPath, (void)bLogError;
    return nullptr;
  }
  // Editor tools that do nothing in the player.
  static bool CheckProjectTex2D() { return false; }
  static bool CheckTex2DDuplicate(const std::string& resDirPath) {
    (void)resDirPath;
    return false;
  }
  static std::optional<std::vector<std::string>> GetWndPrefabImages(const std::string& wndPath) {
    (void)wndPath;
    return std::nullopt;
  }

  // A bundle name that is to join a folder path: refused (with a warning) unless it is a
  // relative name of the block-file rule (no empty, "." or ".." section, no backslash, colon or
  // NUL).
  static bool IsSafeBundlePathName(const std::string& bundleName);
};
