/*
 * Loads one engine bundle from a file, a URL or bytes, and keeps the wrapper's state while it
 * does. The asynchronous path has two halves: LoadXBundleAsync picks the source and leaves a
 * pending request or web wait object, then OnAssetBundleRequestDone waits for it, takes the bundle
 * and clears the loading state. LoadXBundle does it all in one call, but not for URLs.
 * DestroyBundle may come while a load is pending, so the late result is unloaded, not kept.
 */
#include "res/XAssetBundle.h"

#include "foundation/XLog.h"
#include "net/XWxMini.h"
#include "res/XResourceManager.h"
#include "res/XResourceUtility.h"

// ---- XBundleWebRequest -------------------------------------------------------------------------

void XBundleWebRequest::SetYieldOk(std::shared_ptr<engine::AssetBundle> bundle) {
  if (mDisposed) {
    // Nobody waits for it any more: the bundle would stay loaded with no owner.
    XWxMiniBundle::UnloadXBundle(bundle, true);
    return;
  }
  retBundle = std::move(bundle);
  ret = 0;
}

void XBundleWebRequest::SetYieldError(int32_t error) {
  // The code must not be 0: with no bundle and ret at 0, keepWaiting would still hold and the
  // waiting task would not wake.
  retBundle.reset();
  ret = error;
}

void XBundleWebRequest::Dispose() {
  mDisposed = true;
  // Drops only this reference and does not unload the bundle, so a wrapper that has already taken
  // it keeps it.
  retBundle.reset();
}

// ---- XAssetBundle --------------------------------------------------------------------------------

XAssetBundle::~XAssetBundle() {
  // The download's callback shares ownership of the wait object, so the object can outlive the
  // wrapper. The mark tells it to unload a bundle that arrives later.
  if (mBundleWebRequest) mBundleWebRequest->Dispose();
}

std::shared_ptr<XAssetBundle> XAssetBundle::DoLoadXBundleAsync(const std::string& bundleName) {
  auto wrapper = Create();
  wrapper->LoadXBundleAsync(bundleName);
  return wrapper;
}

bool XAssetBundle::LoadXBundleAsync(const std::string& bundleName) {
  if (IsLoaded()) return true;
  std::optional<XResourceUtility::Bytes> bytes;
  std::optional<std::string> path;
  std::optional<std::string> url;
  if (!XResourceUtility::LoadBundleBytes(bundleName, bytes, path, url)) return false;
  // A path takes precedence over a URL, and a URL over bytes.
  if (path) {
    if (!XResourceUtility::IsFileExistInApp(*path)) {
      XLog::LogWarning("bundle lost | ", *path);
      return false;
    }
    mBundleSize = XResourceUtility::GetFileLength(*path);
    mAssetBundleRequest = engine::AssetBundle::LoadFromFileAsync(*path);
    return true;
  }
  if (url) {
    // The callback captures this object and not the wrapper, so it neither keeps the wrapper alive
    // nor touches one that is gone.
    auto request = std::make_shared<XBundleWebRequest>();
    mBundleWebRequest = request;
    mBundleSize = 0;
    XWxMiniBundle::LoadXBundleAsync(*url, bundleName, bundleName, 3,
                                    [request](const std::string&, int32_t webRet, const std::string&,
                                              const std::shared_ptr<engine::AssetBundle>& bundle) {
                                      if (bundle)
                                        request->SetYieldOk(bundle);
                                      else
                                        // No bundle always ends the wait, whatever the code says.
                                        request->SetYieldError(webRet != 0 ? webRet : -1);
                                    });
    return true;
  }
  if (!XResourceManager::isLoadBundleByStream && bytes && !bytes->empty()) {
    // The size is read before the bytes are moved into the request.
    mBundleSize = static_cast<int64_t>(bytes->size());
    mAssetBundleRequest = engine::AssetBundle::LoadFromMemoryAsync(std::move(*bytes));
    return true;
  }
  if (!bytes || bytes->empty()) {
    XLog::LogError("bundle bytes null | ", bundleName);
    return false;
  }
  mBundleSize = static_cast<int64_t>(bytes->size());
  // Closes the stream of an earlier load before the member is replaced.
  DestroyBundleStream();
  // 1024 bytes get the 32768 buffer, 1025 bytes the 65536 one.
  const uint32_t bufferSize = GetStreamReadBufferSize(mBundleSize);
  mBundleStream = engine::MemoryStream::Create(std::move(*bytes));
  mAssetBundleRequest = engine::AssetBundle::LoadFromStreamAsync(mBundleStream, 0, bufferSize);
  return true;
}

engine::Task XAssetBundle::OnAssetBundleRequestDone() {
  // The task may outlive its caller's hold on the wrapper.
  const auto self = shared_from_this();
  if (self->IsLoaded()) co_return;
  // A local copy keeps the request alive across the waits, during which DestroyBundle may reset
  // the member. The comparison below detects that.
  if (auto request = self->mAssetBundleRequest) {
    co_await *request;
    if (auto bundle = request->assetBundle()) {
      // The stream is closed at the end of this task, so the assets are loaded while it is still
      // open. Scene bundles are left out because the engine cannot load assets from them this way.
      if (XResourceManager::isLoadBundleByStream && !bundle->isStreamedSceneAssetBundle()) {
        auto all = bundle->LoadAllAssetsAsync<engine::Object>();
        co_await *all;
      }
      if (self->mAssetBundleRequest != request)
        // The wrapper was destroyed meanwhile: the bundle belongs to no one.
        XWxMiniBundle::UnloadXBundle(bundle, true);
      else if (!bundle->IsDestroyed())
        self->mAssetBundle = bundle;
    }
  } else if (auto web = self->mBundleWebRequest) {
    while (web->keepWaiting()) co_await engine::NextFrame{};
    // After a failure or a Dispose there is no bundle here, and the wrapper simply stays unloaded.
    // The bundle is taken before the Dispose below clears the wait object's reference.
    if (web->retBundle) self->mAssetBundle = web->retBundle;
  }
  self->mAssetBundleRequest.reset();
  if (self->mBundleWebRequest) self->mBundleWebRequest->Dispose();
  self->mBundleWebRequest.reset();
  self->DestroyBundleStream();
}

std::shared_ptr<XAssetBundle> XAssetBundle::DoLoadXBundle(const std::string& bundleName) {
  auto wrapper = Create();
  if (wrapper->LoadXBundle(bundleName)) return wrapper;
  // Clears whatever the failed attempt left, before the wrapper is dropped.
  wrapper->DestroyBundle(false);
  return nullptr;
}

bool XAssetBundle::LoadXBundle(const std::string& bundleName) {
  if (IsLoaded()) return true;
  std::optional<XResourceUtility::Bytes> bytes;
  std::optional<std::string> path;
  std::optional<std::string> url;
  if (!XResourceUtility::LoadBundleBytes(bundleName, bytes, path, url)) return false;
  if (path) {
    if (!XResourceUtility::IsFileExistInApp(*path)) {
      XLog::LogWarning("bundle lost | ", *path);
      return false;
    }
    mBundleSize = XResourceUtility::GetFileLength(*path);
    mAssetBundle = engine::AssetBundle::LoadFromFile(*path);
    return mAssetBundle != nullptr;
  }
  // A download cannot finish within a synchronous call, so this source is refused.
  if (url) {
    XLog::LogError("unsupport load bundle sync | ", *url);
    return false;
  }
  if (!bytes || bytes->empty()) {
    XLog::LogError("bundle bytes null | ", bundleName);
    return false;
  }
  mBundleSize = static_cast<int64_t>(bytes->size());
  if (XResourceManager::isLoadBundleByStream) {
    DestroyBundleStream();
    const uint32_t bufferSize = GetStreamReadBufferSize(mBundleSize);
    mBundleStream = engine::MemoryStream::Create(std::move(*bytes));
    auto bundle = engine::AssetBundle::LoadFromStream(mBundleStream, 0, bufferSize);
    if (!bundle) {
      DestroyBundleStream();
      return false;
    }
    // Has to come before the stream is closed below, for the same reason as in the asynchronous
    // path.
    if (!bundle->isStreamedSceneAssetBundle()) bundle->LoadAllAssets<engine::Object>();
    mAssetBundle = std::move(bundle);
    DestroyBundleStream();
    return true;
  }
  mAssetBundle = engine::AssetBundle::LoadFromMemory(std::move(*bytes));
  return mAssetBundle != nullptr;
}

std::vector<std::string> XAssetBundle::GetBundleAssetNames() const {
  if (!IsLoaded()) return XResourceUtility::EmptyStringArray;
  return mAssetBundle->GetAllAssetNames();
}

void XAssetBundle::DestroyBundle(bool unloadAllLoadedObjects) {
  if (mAssetBundle) XWxMiniBundle::UnloadXBundle(mAssetBundle, unloadAllLoadedObjects);
  mAssetBundle.reset();
  // Disposed before the reference is dropped, because the callback still holds the object and must
  // find it marked.
  if (mBundleWebRequest) mBundleWebRequest->Dispose();
  mBundleWebRequest.reset();
  mAssetBundleRequest.reset();
  DestroyBundleStream();
}

void XAssetBundle::DestroyBundleStream() {
  // Does nothing without a stream, so it can be called before each new stream load.
  if (mBundleStream) mBundleStream->Close();
  mBundleStream.reset();
}
