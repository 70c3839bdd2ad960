#pragma once
// XResourceManager: the manager of asset bundles. It keeps the loaded table (one record per
// bundle name) and the group table (one group per resource tag, in creation order), and loads
// bundles with their dependencies synchronously (FindResource) or as per-frame routines
// (FindResourceAsync). It clears bundles by name or by group in the clear modes, reloads them,
// binds tags to bundle names, loads the dependency manifest and the web build's all-bundles list
// at start-up, and preloads lists of bundles. Main thread only.
//
// The asynchronous road (XResourceManagerAsync.cpp): a request waits for the end of the frame,
// then is answered from a loaded bundle, joins the main or dependency loader list of a load of
// the same name in flight, or starts the load: the record, its dependencies in frame-limited
// batches (each dependency by a routine of its own), the bundle's bytes, the loaded table and the
// group, then every request of the list in order (script function first, native callback
// second). At most one load of a name is in flight. Loader lists are held by shared ownership
// and removed from their table only as themselves, so a routine whose list was dropped
// (ClearAllLoader) finds it empty and answers no one, and never takes a newer list of the name.
//
// A record leaves the loaded table only as itself: a record destroyed again after a newer one of
// the same name was listed (it stays a dependency of its parents) never takes the newer one out.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/XManagerName.h"
#include "core/XUManager.h"
#include "core/script/ScriptState.h"
#include "engine/AssetType.h"
#include "engine/BundleManifest.h"
#include "engine/Object.h"
#include "foundation/XKeyValueList.h"
#include "res/XResClearMode.h"
#include "res/XResourceGroup.h"
#include "res/XResourceIdleCleaner.h"
#include "res/XResourceLoader.h"

class JsonAllBundles;
class XResource;

class XResourceManager : public XUManager {
 public:
  static XResourceManager* Instance() { return gInstance; }
  static inline XResourceManager* gInstance = nullptr;

  using LoaderCallback = script::Callback<XResourceLoader::ResLoaderCallback>;
  using ReloadCallback = script::Callback<XResourceLoader::ResReloadCallback>;
  using DependCallback = script::Callback<XResourceLoader::ResDependLoaderCallback>;
  using GroupCallback = script::Callback<XResourceGroup::ClearGroupCallback>;
  using GroupTable = XKeyValueList<std::string, std::shared_ptr<XResourceGroup>>;

  // ---- Statics (script-visible; they outlive the manager: a new manager after a restart
  // starts with what the previous one left)
  // A placeholder object: the result of synchronous bundle-only finds.
  static std::shared_ptr<engine::Object>& UndefObject();
  static inline std::vector<std::string> EmptyStringArray{};
  // Seconds of bundle idleness; nothing reads it.
  static inline float ResBundleIdleSecond = 30.0f;
  // Preload lists: bundles in flight at once (and the batch count of each preload request), most
  // requests started in one frame, frames after which one more is started per frame.
  static inline int32_t InitPreloadCoFirstCount = 22;
  static inline int32_t InitPreloadCoFrameLimit = 7;
  static inline int32_t InitPreloadCoFrameFactor = 23;
  // Dependency batches: the default first batch, most dependency loads started in one step,
  // steps after which one more is started per step. Values below 1 count as 1 where a count or
  // a limit is used, so a routine always ends.
  static inline int32_t DependBatchCoFirstCount = 1;
  static inline int32_t DependBatchCoFrameLimit = 7;
  static inline int32_t DependBatchCoFrameFactor = 23;
  // Bundles are loaded from a memory stream instead of a byte array.
  static inline bool isLoadBundleByStream = false;
  // The dependency manifest, loaded at start-up; none until then.
  static inline std::shared_ptr<engine::BundleManifest> RES_MANIFEST;
  // Web build: the all-bundles list and what is kept of it (plain -> hashed names of every list,
  // the manifest bundle's hashed name, the plain names of five lists).
  static inline std::shared_ptr<JsonAllBundles> JSON_ALL_BUNDLES;
  static inline std::optional<std::map<std::string, std::string>> ALL_BUNDLES;
  static inline std::optional<std::string> MANIFEST_RES_BUNDLE;
  static inline std::optional<std::vector<std::string>> HEAD_BUNDLES;
  static inline std::optional<std::vector<std::string>> LUA_BASE_BUNDLES;
  static inline std::optional<std::vector<std::string>> LUA_PROTOBUF_BUNDLES;
  static inline std::optional<std::vector<std::string>> LUA_MAPSETTINGS_BUNDLES;
  static inline std::optional<std::vector<std::string>> FONT_BUNDLES;
  // The asset of the manifest bundle that holds the manifest.
  static inline const std::string ManifestAssetName = "AssetBundleManifest";

  // ---- Start-up (XResourceManagerStart.cpp)
  bool InitStart() { return XUManager::InitStart(); }
  // Web build: the all-bundles list, the manifest, then the shader, behaviour-tree and
  // texture-metadata bundles, the fonts and the base Lua bundles preloaded; elsewhere only the
  // manifest, reporting 0 also when it is missing.
  void InitLoad(ManagerInitDone done);
  void LoadResManifestAsync(script::LuaFunctionPtr luaFunDone = nullptr, LoaderCallback csFunDone = nullptr);
  void LoadAllBundlesJsonAsync(script::LuaFunctionPtr luaFunDone = nullptr, LoaderCallback csFunDone = nullptr);
  void PreloadBundlesList(const std::string& resTag, std::optional<std::vector<std::string>> bundles = std::nullopt,
                          const std::optional<std::string>& singleBundle = std::nullopt,
                          script::LuaFunctionPtr luaFunDone = nullptr, LoaderCallback csFunDone = nullptr);
  // The largest all-bundles list accepted.
  static constexpr size_t kAllBundlesMaxBytes = size_t{16} << 20;

  // ---- The loaded table
  bool IsBundleLoaded(const std::string& bundleName) const;
  std::shared_ptr<XResource> FindBundleLoaded(const std::string& bundleName) const;
  int32_t GetLoadedCount() const { return static_cast<int32_t>(mResBundleLoaded.size()); }
  // Enters a record (with its parent link, its group and its group reference) unless the name is
  // listed already.
  void AddResBundleLoaded(const std::shared_ptr<XResource>& record,
                          const std::shared_ptr<XResource>& parent = nullptr);
  // Takes the record out of its group and out of the loaded table, where it is that record.
  void RemoveResBundleLoaded(const XResource& record);

  // ---- Groups
  const GroupTable& GetResourceGroups() const { return mResLoadedByGroup; }
  std::shared_ptr<XResourceGroup> FindResourceGroup(const std::string& resourceTag) const;
  // The group of the tag, made and appended when the tag has none.
  std::shared_ptr<XResourceGroup> GetOrCreateResourceGroup(const std::string& resourceTag);

  // ---- Synchronous road
  // The asset of type T, or null; loads the bundle and its dependencies. luaFunc, when given,
  // is called once (its code is always 1) and released.
  template <class T>
  std::shared_ptr<T> FindResource(const std::string& bundleName, const std::string& bundlePath,
                                  const std::string& assetPath, const std::string& resourceTag,
                                  const script::LuaFunctionPtr& luaFunc = nullptr) {
    return std::dynamic_pointer_cast<T>(
        FindResource(engine::AssetTypeOf<T>(), bundleName, bundlePath, assetPath, resourceTag, luaFunc));
  }
  std::shared_ptr<engine::Object> FindResource(const engine::AssetType& type, const std::string& bundleName,
                                               const std::string& bundlePath, const std::string& assetPath,
                                               const std::string& resourceTag,
                                               const script::LuaFunctionPtr& luaFunc = nullptr);
  // The record with a loaded bundle, or null.
  std::shared_ptr<XResource> LoadBundleResource(const std::string& bundleName, const std::string& resourceTag,
                                                const std::shared_ptr<XResource>& resParent = nullptr);

  // ---- Asynchronous road (XResourceManagerAsync.cpp)
  // Starts one request for an asset of type T and returns at once. luaFunc gets (1 or -1, asset,
  // bundle path, bundle name, tag); luaFuncExtra the progress while dependencies load (bundle-only
  // and sprite-atlas requests); batchCnt below 1 means DependBatchCoFirstCount; loaderCallback
  // gets (code, bundle name, asset) after the script function.
  template <class T>
  void FindResourceAsync(const std::string& bundleName, const std::string& bundlePath,
                         const std::string& assetPath, script::LuaFunctionPtr luaFunc,
                         script::LuaFunctionPtr luaFuncExtra, const std::string& resourceTag, int32_t batchCnt,
                         LoaderCallback loaderCallback = nullptr) {
    FindResourceAsync(engine::AssetTypeOf<T>(), bundleName, bundlePath, assetPath, std::move(luaFunc),
                      std::move(luaFuncExtra), resourceTag, batchCnt, std::move(loaderCallback));
  }
  void FindResourceAsync(const engine::AssetType& type, const std::string& bundleName,
                         const std::string& bundlePath, const std::string& assetPath, script::LuaFunctionPtr luaFunc,
                         script::LuaFunctionPtr luaFuncExtra, const std::string& resourceTag, int32_t batchCnt,
                         LoaderCallback loaderCallback = nullptr);
  // True while a main or a dependency loader list exists for the name.
  bool IsInLoaderList(const std::string& bundleName) const;
  // The number of main loader lists (bundles being loaded by main routines).
  int32_t GetMainLoadersCount() const { return static_cast<int32_t>(mResLoader.size()); }
  // One dependency's report: the record, when given, is linked to the parent; then the callback.
  void OnBundleDependLoaded(bool ok, const std::string& bundleName, const std::shared_ptr<XResource>& record,
                            const std::shared_ptr<XResource>& parent, const DependCallback& dependCallback);

  // ---- Release, clear modes, reloads and tag bindings (XResourceManagerClear.cpp)
  virtual void ClearBundle(XResClearMode clearMode, const std::string& bundleName, bool bUnloadAllObject);
  static void DoClearBundle(XResClearMode clearMode, const std::string& bundleName, bool bUnloadAllObject);
  // Always 0. With a callback the waiting groups are cleared one after another, each across
  // frames; without one all of them at once.
  int32_t ClearBundlesGroup(XResClearMode clearMode, const std::string& resourceTag, bool bUnloadAllObject,
                            script::LuaFunctionPtr luaFunDone = nullptr, GroupCallback csFunDone = nullptr);
  static int32_t DoClearBundlesGroup(XResClearMode clearMode, const std::string& resourceTag,
                                     bool bUnloadAllObject);
  static void DoClearBundlesGroupAsync(XResClearMode clearMode, const std::string& resourceTag,
                                       bool bUnloadAllObject, script::LuaFunctionPtr luaFunDone = nullptr,
                                       GroupCallback csFunDone = nullptr);
  // After the engine's release of unused assets: the script function with true.
  void ClearResourcesUnused(script::LuaFunctionPtr luaFunc);
  static void DoClearResourcesUnused(script::LuaFunctionPtr luaFunc);
  // Reports -1 (empty name, no manifest after a manifest reload, or no loaded bundle after the
  // reload), 0 (not listed) or 1.
  void ReloadResBundle(const std::string& bundleName, ReloadCallback csFunc = nullptr);
  // Releases every waiting loader without calling it and empties both loader tables.
  void ClearAllLoader();
  void AddBundleNameBindToTag(const std::string& bundleName, const std::string& resTag);
  std::optional<std::string> FindResTagBinToBundleName(const std::string& bundleName) const;
  void AddBundleNamePrefixBindToTag(const std::string& namePrefix, const std::string& resTag);
  std::optional<std::string> FindResTagBinToNamePrefix(const std::string& bundleName) const;
  // "total = N" and " | tag = count" per group.
  std::string FormatBundlesStatus(const std::optional<std::string>& tips = std::nullopt);
  static std::string DoFormatBundlesStatus(const std::optional<std::string>& tips);
  std::vector<std::string> GetResourceTagList() const;
  static std::vector<std::string> DoGetResourceTagList();
  int32_t GetResourceGroupResCount(const std::string& resourceTag) const;
  static int32_t DoGetResourceGroupResCount(const std::string& resourceTag);
  int64_t GetResourceGroupResSize(const std::string& resourceTag) const;
  static int64_t DoGetResourceGroupResSize(const std::string& resourceTag);
  void SetResourceGroupResMaxSize(const std::string& resourceTag, int64_t size);
  static void DoSetResourceGroupResMaxSize(const std::string& resourceTag, int64_t size);
  // The idle cleaner's UI operation; null, false or nothing without a manager.
  static std::shared_ptr<XResIdleClearOp> DoUI_SetIdleClear(const std::string& tag, int32_t maxMS,
                                                            script::LuaFunctionPtr luaFunc = nullptr);
  static void DoUI_RemoveIdleClear();
  static void DoUI_StartIdleClear();
  static bool DoUI_IsIdleClearing();
  static bool DoUI_StopIdleClear();
  // Made with the manager, stepped once per frame, destroyed with it.
  std::unique_ptr<XResourceIdleCleaner> mResIdleCleaner;

  // ---- Lookups
  // The flat dependency list (never null; the shared empty list without a manifest).
  std::vector<std::string> FindResBundleDepends(const std::string& bundleName) const;
  bool IsBundleExistWithHashName(const std::string& name) const;
  std::string FindBundleWithHashName(const std::string& name) const;
  std::string FormatResBundleNoHash(const std::string& hashName) const;
  // The script code paths of a Lua bundle's chunks (loading it under "lua"), or the empty list.
  std::vector<std::string> GetLuaPathInLuaBundle(const std::string& bundleName);

  // The request's bundle name: from the bundle path when empty, ".jet" appended when missing.
  static std::string FormatRequestBundleName(const std::string& bundleName, const std::string& bundlePath);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct AsyncRequest;
  // A parent waiting for a dependency that another dependency routine loads.
  struct DependWaiter {
    std::shared_ptr<XResourceLoader> loader;
    std::shared_ptr<XResource> parent;
  };
  using LoaderList = std::vector<std::shared_ptr<XResourceLoader>>;
  using DependList = std::vector<DependWaiter>;
  struct DependBatch;

  // Routines of the asynchronous road.
  engine::Task CoLoadBundleResourceAsync(std::shared_ptr<AsyncRequest> request);
  engine::Task CoBundleResourceReady(std::shared_ptr<AsyncRequest> request, std::shared_ptr<XResource> record);
  engine::Task CoLoadDependsBatchLimit(std::shared_ptr<XResource> record, std::shared_ptr<AsyncRequest> request);
  engine::Task CoLoadBundleDependAsync(std::shared_ptr<XResource> parent, std::string bundleName,
                                       DependCallback dependCallback, std::string resourceTag);
  engine::Task CoFindResourceInEditor(std::shared_ptr<AsyncRequest> request);
  void StartDependRoutine(const std::shared_ptr<XResource>& parent, const std::string& bundleName,
                          const DependCallback& dependCallback, const std::string& resourceTag);
  // Answers one loader of a main list from the record (null: the load failed).
  engine::Task CoAnswerLoader(std::shared_ptr<XResourceLoader> loader, std::shared_ptr<XResource> record,
                              bool bundleLoaded, bool first, std::string tag, const engine::AssetType* routineType);
  void RemoveLoaderList(const std::string& bundleName, const std::shared_ptr<LoaderList>& list);
  void RemoveDependList(const std::string& bundleName, const std::shared_ptr<DependList>& list);

  // Routines of start-up and release.
  engine::Task CoLoadResManifestAsync(script::LuaFunctionPtr luaFunDone, LoaderCallback csFunDone);
  engine::Task CoPreloadBundlesList(std::string resTag, std::vector<std::string> bundles,
                                    script::LuaFunctionPtr luaFunDone, LoaderCallback csFunDone);
  engine::Task CoClearResourcesUnused(script::LuaFunctionPtr luaFunc);
  void OnAllBundlesJson(const std::string& url, const std::optional<std::vector<uint8_t>>& bytes,
                        const script::LuaFunctionPtr& luaFunDone, const LoaderCallback& csFunDone);

  std::unordered_map<std::string, std::shared_ptr<XResource>> mResBundleLoaded;
  GroupTable mResLoadedByGroup;
  std::unordered_map<std::string, std::shared_ptr<LoaderList>> mResLoader;
  std::unordered_map<std::string, std::shared_ptr<DependList>> mDependLoader;
  // One more each time ClearAllLoader drops the lists: dependency batches whose reports were
  // dropped with them stop waiting.
  uint64_t mLoaderGeneration = 0;
  std::unordered_map<std::string, std::string> mBundleNamesBindTag;
  XKeyValueList<std::string, std::string> mBundleNamePrefixBindTags;
};
