#pragma once
// XResourceManager: the manager of asset bundles. It keeps the loaded table (one record per
// bundle name) and the group table (one group per resource tag, in creation order), enters and
// removes records, and loads bundles with their dependencies synchronously (FindResource). The
// lookups both loading roads share live here too: the flat dependency list from the manifest and
// the plain and hashed bundle names of the web build's content. Main thread only.
//
// A record leaves the loaded table only as itself: a record destroyed again after a newer one of
// the same name was listed (it stays a dependency of its parents) never takes the newer one out.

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

class XResource;
class XResourceGroup;

class XResourceManager : public XUManager {
 public:
  static XResourceManager* Instance() { return gInstance; }
  static inline XResourceManager* gInstance = nullptr;

  // ---- Statics (script-visible; they outlive the manager)
  // A placeholder object: the result of synchronous bundle-only finds.
  static std::shared_ptr<engine::Object>& UndefObject();
  static inline std::vector<std::string> EmptyStringArray{};
  // The dependency manifest, loaded at start-up; none until then.
  static inline std::shared_ptr<engine::BundleManifest> RES_MANIFEST;
  // Web build: plain bundle name -> hashed bundle name, from the all-bundles list.
  static inline std::optional<std::map<std::string, std::string>> ALL_BUNDLES;
  // Web build: the hashed name of the manifest bundle.
  static inline std::optional<std::string> MANIFEST_RES_BUNDLE;
  // Bundles are loaded from a memory stream instead of a byte array.
  static inline bool isLoadBundleByStream = false;

  using GroupTable = XKeyValueList<std::string, std::shared_ptr<XResourceGroup>>;

  bool InitStart() { return XUManager::InitStart(); }
  void InitLoad(const ManagerInitDone& done) {
    if (done) done(0);
  }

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
  void OnDestroy() override;

 private:
  std::unordered_map<std::string, std::shared_ptr<XResource>> mResBundleLoaded;
  GroupTable mResLoadedByGroup;
};
