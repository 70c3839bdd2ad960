#pragma once
// XResource: the record of one asset bundle. It holds the engine-bundle wrapper once the bundle is
// loaded, knows the resource tag (and so the group) that owns it, and keeps two-way links to the
// bundles it depends on and to the bundles that depend on it. Its count is 1 for the record plus
// 1 per distinct parent; asset requests never add to it. A release to exactly 0 runs the destroy
// step: the record leaves the manager's loaded table and its group, unloads its bundle and drops
// its parent link on every dependency, which may destroy those in turn.
//
// Ownership: the loaded table, the group lists and each parent's dependency list hold records
// strongly; the parent map holds its parents weakly (it only counts and names them), so links
// never keep a cycle alive. Every step that may cascade holds the record for its whole run.
// Main thread only; the count itself is atomic.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/SpriteAtlas.h"
#include "foundation/XKeyValueList.h"
#include "foundation/XLog.h"
#include "res/XAssetBundle.h"
#include "res/XReference.h"

class XResourceGroup;

class XResource : public XDynamicRef, public std::enable_shared_from_this<XResource> {
 public:
  // The length of the hash part of a hashed bundle name.
  static constexpr int32_t nameHashLength = 32;

  XResource(const std::string& bundleName, const std::string& resourceTag);
  static std::shared_ptr<XResource> Create(const std::string& bundleName, const std::string& resourceTag) {
    return std::make_shared<XResource>(bundleName, resourceTag);
  }

  const std::string& GetResourceTag() const { return mResourceTag; }
  const std::string& GetBundleName() const { return mBundleName; }
  const std::shared_ptr<XAssetBundle>& GetXAssetBundle() const { return mXAssetBundle; }
  bool IsSpriteAtlasBundle() const { return mIsSpriteAtlas; }
  std::shared_ptr<XResourceGroup> GetResGroupRef() const { return mResGroupRef.lock(); }
  void SetResGroupRef(const std::shared_ptr<XResourceGroup>& group) { mResGroupRef = group; }
  bool IsValidAssetBundle() const { return mXAssetBundle != nullptr; }
  int64_t GetBundleSize() const { return mXAssetBundle ? mXAssetBundle->mBundleSize : 0; }
  int32_t GetResParentCount() const { return static_cast<int32_t>(mResParentList.size()); }
  bool IsResNoParent() const { return mResParentList.empty(); }
  const XKeyValueList<std::string, std::shared_ptr<XResource>>& GetResDependList() const {
    return mResDependList;
  }
  bool HasResParent(const std::string& bundleName) const { return mResParentList.count(bundleName) != 0; }

  // Stores the wrapper; one already stored is destroyed first, with all its loaded objects
  // ("SetXAssetBundle Existed | ").
  void SetXAssetBundle(std::shared_ptr<XAssetBundle> wrapper);

  int32_t XResourceAddRef() { return XAddRef(); }
  // Warns "refCnt = N ResName = name" for a result from -5 to -1.
  int32_t XResourceRelease(int32_t ret = 0, bool unloadObj = true, const std::string& fromGroupTag = {},
                           const std::string& reason = {});

  // A parent holds at most one reference on each dependency however often the link is made.
  void AddResParent(const std::shared_ptr<XResource>& parent);
  void AddResDepend(const std::shared_ptr<XResource>& child);
  void RemoveResParent(const XResource& parent, int32_t ret, bool unloadObj, const std::string& fromGroupTag);

  // True when the record was destroyed or its destroy step was run (refused or not).
  bool ClearCheckResource(int32_t clearMode, bool bUnloadAllObject, const std::string& fromGroupTag = {},
                          const std::string& reason = {});
  // Unloads the bundle; the record keeps its links, tag and table entries.
  void DestroyResBundle(bool unloadAllLoadedObjects = true);
  void XOnDestroy(int32_t ret = 0, bool unloadObj = true, const std::string& fromGroupTag = {},
                  const std::string& reason = {}) override;

  // The asset of type T at the path, or null (synchronous).
  template <class T>
  std::shared_ptr<T> XLoadAsset(const std::string& assetPath) {
    return std::dynamic_pointer_cast<T>(XLoadAsset(assetPath, engine::AssetTypeOf<T>()));
  }
  std::shared_ptr<engine::Object> XLoadAsset(const std::string& assetPath, const engine::AssetType& type);
  // The engine's asynchronous asset load, or null.
  std::shared_ptr<engine::AssetBundleRequest> XLoadAssetAsync(const engine::AssetType& type,
                                                              const std::string& assetPath);

 private:
  // The destroy step proceeds for DestroyClear, an empty group tag or the record's own tag;
  // otherwise it writes the IgnoreOnXDestroy line and refuses.
  bool CheckResCanDestroyFromGroupTag(int32_t ret, const std::string& fromGroupTag,
                                      const std::string& reason);

  std::string mResourceTag;
  std::string mBundleName;
  std::shared_ptr<XAssetBundle> mXAssetBundle;
  bool mIsSpriteAtlas = false;
  std::map<std::string, std::weak_ptr<XResource>> mResParentList;
  XKeyValueList<std::string, std::shared_ptr<XResource>> mResDependList;
  std::weak_ptr<XResourceGroup> mResGroupRef;
};

// The bundle log: a line is written only while the launcher's bundle-log switch is on, and in its
// match-only mode only for bundle names that match. Its parts are joined only then.
bool XBundleLogOn();
void XBundleLogLine(const std::string& bundleName, const std::string& line);
template <class... Parts>
void XBundleLog(const std::string& bundleName, const Parts&... parts) {
  if (XBundleLogOn()) XBundleLogLine(bundleName, xlog_detail::Concat(parts...));
}
