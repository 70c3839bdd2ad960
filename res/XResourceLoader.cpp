/*
 * Delivers the outcome of a bundle request to whoever asked for it: a script function, a native
 * callback or a parent waiting on a dependency. The member versions read the names and callbacks
 * stored at construction, while the static ones take everything as arguments and need no loader
 * object. Each path does nothing when its target is null. XOnDestroy empties the stored state, so
 * answers have to be given before it runs.
 */
#include "res/XResourceLoader.h"

#include <exception>

#include "core/script/XLuaCallUtil.h"
#include "foundation/XLog.h"

namespace {

// Scripts see success as 1 and failure as -1; 0 is not produced here.
int32_t Code(bool ok) { return ok ? 1 : -1; }

void Release(const script::LuaFunctionPtr& f) {
  if (f) f->Release();
}

}  // namespace

// Only the address of assetType is kept, so the object passed in must live until XOnDestroy drops
// the pointer.
XResourceLoader::XResourceLoader(const engine::AssetType& assetType, std::string bundleName,
                                 std::string bundlePath, std::string assetPath,
                                 script::LuaFunctionPtr luaFunc, script::LuaFunctionPtr luaFuncExtra,
                                 script::Callback<ResLoaderCallback> loaderFunc,
                                 script::Callback<ResDependLoaderCallback> dependFunc)
    : mBundleName(std::move(bundleName)),
      mBundlePath(std::move(bundlePath)),
      mAssetPath(std::move(assetPath)),
      mResLoaderFromType(&assetType),
      mLuaFunc(std::move(luaFunc)),
      mLuaFuncExtra(std::move(luaFuncExtra)),
      mLoaderCallback(std::move(loaderFunc)),
      mDependCallback(std::move(dependFunc)) {}

void XResourceLoader::LuaCallBack(bool bOK, const std::shared_ptr<engine::Object>& assetObj,
                                  const std::string& resTag) {
  if (!mLuaFunc) return;
  // An exception from the script call passes on to the caller here, unlike in DoLuaCallBack.
  XLuaCallUtil::CallFunction(false, mLuaFunc, Code(bOK), assetObj, mBundlePath, mBundleName, resTag);
}

void XResourceLoader::DoLuaCallBack(bool bOK, const std::string& bundlePath, const std::string& bundleName,
                                    const std::string& resTag, const script::LuaFunctionPtr& luaFunc,
                                    const script::LuaFunctionPtr& luaFuncExtra,
                                    const std::shared_ptr<engine::Object>& assetObj) {
  if (!luaFunc) return;
  // A script error is logged instead of passed on, so the two releases below still run.
  try {
    XLuaCallUtil::CallFunction(false, luaFunc, Code(bOK), assetObj, bundlePath, bundleName, resTag);
  } catch (const std::exception& e) {
    XLog::LogError("DoLuaCallBack | ", bundleName, " | ", e.what());
  }
  Release(luaFunc);
  Release(luaFuncExtra);
}

void XResourceLoader::DoLoaderCallback(int32_t ret, const std::shared_ptr<engine::Object>& uObj) {
  DoLoaderCallback(mLoaderCallback, ret, mBundleName, uObj);
}

void XResourceLoader::DoLoaderCallback(const script::Callback<ResLoaderCallback>& callback, int32_t ret,
                                       const std::string& bundleNameOrPath,
                                       const std::shared_ptr<engine::Object>& uObj) {
  if (callback) (*callback)(ret, bundleNameOrPath, uObj);
}

void XResourceLoader::DoDependCallback(bool bLoaded) {
  if (mDependCallback) (*mDependCallback)(bLoaded, mBundleName);
}

int32_t XResourceLoader::XLoaderRelease() {
  const std::string path = mBundlePath;  // a release to 0 clears the fields
  const int32_t count = XRelease(0, true);
  if (count < 0) XLog::LogWarning("refCnt = ", count, " loaderName = ", path);
  return count;
}

void XResourceLoader::XOnDestroy(int32_t, bool, const std::string&, const std::string&) {
  // Both functions are released before their pointers are reset, since Release skips a null
  // pointer. The arguments are ignored, so the clean-up is the same for each reason of
  // destruction.
  Release(mLuaFunc);
  Release(mLuaFuncExtra);
  mBundleName.clear();
  mBundlePath.clear();
  mAssetPath.clear();
  mResLoaderFromType = nullptr;
  mLuaFunc.reset();
  mLuaFuncExtra.reset();
  mLoaderCallback.reset();
  mDependCallback.reset();
}
