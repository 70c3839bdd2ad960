#pragma once
// XResourceLoader: the record of one request that waits for a bundle, answered once (script
// function first, native callback second) and released once, which clears it. The callback types
// of every asynchronous load are declared here.

#include <cstdint>
#include <memory>
#include <string>

#include "core/script/ScriptDelegate.h"
#include "engine/AssetType.h"
#include "engine/Object.h"
#include "res/XReference.h"

class XResourceLoader : public XDynamicRef {
 public:
  struct ResLoaderCallbackTag;
  struct ResDependLoaderCallbackTag;
  struct ResInitPreloadCallbackTag;
  struct ResReloadCallbackTag;
  // Native completion of an asset request or of a manifest or list load.
  using ResLoaderCallback =
      script::Delegate<void(int32_t ret, std::string objBundleOrPath, std::shared_ptr<engine::Object> uObj),
                       ResLoaderCallbackTag>;
  // One dependency finished.
  using ResDependLoaderCallback =
      script::Delegate<void(bool loaded, std::string bundleName), ResDependLoaderCallbackTag>;
  // One bundle of a preload list finished.
  using ResInitPreloadCallback =
      script::Delegate<void(bool loaded, std::string bundleName), ResInitPreloadCallbackTag>;
  // A reload finished.
  using ResReloadCallback = script::Delegate<void(int32_t ret, std::string bundleName), ResReloadCallbackTag>;

  XResourceLoader(const engine::AssetType& assetType, std::string bundleName, std::string bundlePath,
                  std::string assetPath, script::LuaFunctionPtr luaFunc, script::LuaFunctionPtr luaFuncExtra,
                  script::Callback<ResLoaderCallback> loaderFunc,
                  script::Callback<ResDependLoaderCallback> dependFunc);

  const engine::AssetType* GetLoaderAssetType() const { return mResLoaderFromType; }
  const std::string& GetAssetPath() const { return mAssetPath; }
  const std::string& GetBundleName() const { return mBundleName; }
  const std::string& GetBundlePath() const { return mBundlePath; }

  // The completion function with (1 or -1, asset, bundle path, bundle name, tag); kept.
  void LuaCallBack(bool bOK, const std::shared_ptr<engine::Object>& assetObj, const std::string& resTag);
  // Without a completion function nothing is called or released (the progress function stays
  // held too); otherwise the call, then both functions are released.
  static void DoLuaCallBack(bool bOK, const std::string& bundlePath, const std::string& bundleName,
                            const std::string& resTag, const script::LuaFunctionPtr& luaFunc,
                            const script::LuaFunctionPtr& luaFuncExtra,
                            const std::shared_ptr<engine::Object>& assetObj);
  void DoLoaderCallback(int32_t ret, const std::shared_ptr<engine::Object>& uObj);
  static void DoLoaderCallback(const script::Callback<ResLoaderCallback>& callback, int32_t ret,
                               const std::string& bundleNameOrPath,
                               const std::shared_ptr<engine::Object>& uObj);
  void DoDependCallback(bool bLoaded);

  // Releases once; a negative count warns "refCnt = N loaderName = path".
  int32_t XLoaderRelease();
  // Clears every field and releases the two script functions.
  void XOnDestroy(int32_t ret = 0, bool unloadObj = true, const std::string& fromGroupTag = {},
                  const std::string& reason = {}) override;

 private:
  std::string mBundleName;
  std::string mBundlePath;
  std::string mAssetPath;
  const engine::AssetType* mResLoaderFromType = nullptr;
  script::LuaFunctionPtr mLuaFunc;
  script::LuaFunctionPtr mLuaFuncExtra;
  script::Callback<ResLoaderCallback> mLoaderCallback;
  script::Callback<ResDependLoaderCallback> mDependCallback;
};
