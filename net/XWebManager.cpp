/*
 * Starts two HTTP loaders, drives one shared curl multi handle every frame and passes static calls
 * on to the loader in charge. Awake has to run before InitStart, because the polling task that
 * InitStart starts uses the handle made in Awake. Each static entry takes its own reference to the
 * current loader and then makes the call on it: URL requests and uploads go to the web loader,
 * downloads to the update loader. The loader pointers are static and share one mutex, so a loader
 * can be replaced while a call on the old one is still running.
 */
#include "net/XWebManager.h"

#include "net/XHttpCurl.h"

void XWebManager::Awake() {
  mManagerName = XManagerName::Web;
  XUManager::Awake();
  // The manager that wakes last becomes the instance; OnDestroy allows for this.
  gInstance = this;
  mMulti = std::make_shared<XCurlMulti>();
}

void XWebManager::OnDestroy() {
  // Stopping the tasks releases their requests; their callbacks are never called.
  OnDestroyBefore();
  // Released only after the tasks are stopped, since PollTransfers dereferences it on every frame.
  mMulti.reset();
  // If a newer manager has taken over the pointer, it stays in place.
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

// This loop has no exit of its own: it runs until the manager's tasks are stopped. It has to keep
// running for the asynchronous requests on the shared handle to advance.
engine::Task XWebManager::PollTransfers() {
  for (;;) {
    mMulti->Poll();
    co_await engine::NextFrame{};
  }
}

// Returns false and leaves the loaders as they were if the base start fails. A repeated call
// replaces both loaders, including ones set by scripts, but keeps the running poller.
bool XWebManager::InitStart() {
  if (!XUManager::InitStart()) return false;
  auto web = XHttpWWW::Create();
  web->HttpRequestTimeout = 20;
  // The web loader gets a retry maximum of 0 and the update loader 2; the other three settings are
  // the same for both.
  web->HttpRetryCountMax = 0;
  web->HttpNeedProgress = false;
  web->HttpStreamFragSize = 1'048'576;
  auto update = XHttpWWW::Create();
  update->HttpRequestTimeout = 20;
  update->HttpRetryCountMax = 2;
  update->HttpNeedProgress = false;
  update->HttpStreamFragSize = 1'048'576;
  // The loaders are published only once they are fully configured, so a caller on another thread
  // cannot pick up one with half its settings.
  SetWebLoader(std::move(web));
  SetUpdateLoader(std::move(update));
  // One poll of every transfer per frame, ahead of the request tasks started later.
  if (!mPoller.IsRunning()) mPoller = StartCoroutine(PollTransfers());
  return true;
}

// Returns a copy of the pointer made under the lock. The caller then works without the lock, and
// its copy keeps the loader alive even if SetWebLoader replaces it meanwhile.
std::shared_ptr<XHttpWWW> XWebManager::WebLoader() {
  std::lock_guard lock(gLoaderMutex);
  return gWebLoader;
}
std::shared_ptr<XHttpWWW> XWebManager::UpdateLoader() {
  std::lock_guard lock(gLoaderMutex);
  return gUpdateLoader;
}
void XWebManager::SetWebLoader(std::shared_ptr<XHttpWWW> loader) {
  std::lock_guard lock(gLoaderMutex);
  // Swapping leaves the old loader in the parameter, which is destroyed after the lock guard. If
  // this was the last reference, the loader's destructor therefore runs with the mutex already
  // free. Plain assignment would run it under the lock.
  gWebLoader.swap(loader);
}
void XWebManager::SetUpdateLoader(std::shared_ptr<XHttpWWW> loader) {
  std::lock_guard lock(gLoaderMutex);
  gUpdateLoader.swap(loader);
}

void XWebManager::HttpTryGetUrl(const std::string& url, int32_t retryMax, bool bFixTimestamp,
                                XHttpDelegate::OnHttpGetUrl onHttpGetUrl) {
  // With no loader set, the call is dropped and the callback is not called, so a caller must not
  // count on an answer in that case.
  if (auto l = WebLoader()) l->DoHttpTryGetUrl(url, retryMax, bFixTimestamp, std::move(onHttpGetUrl));
}
void XWebManager::HttpGetUrl(const std::string& url, bool bFixTimestamp,
                             XHttpDelegate::OnHttpGetUrl onHttpGetUrl) {
  if (auto l = WebLoader()) l->DoHttpGetUrl(url, bFixTimestamp, std::move(onHttpGetUrl));
}
void XWebManager::HttpPostUrl(const std::string& url, bool bFixTimestamp,
                              const std::optional<std::string>& urlSuffix,
                              XHttpDelegate::OnHttpPostUrl onHttpPostUrl) {
  if (auto l = WebLoader()) l->DoHttpPostUrl(url, bFixTimestamp, urlSuffix, std::move(onHttpPostUrl));
}
void XWebManager::HttpUploadFile(const std::string& url, bool usePut,
                                 const std::optional<std::string>& urlSuffix, const std::string& filePath,
                                 const std::optional<std::string>& remoteDir,
                                 const std::optional<std::string>& tips,
                                 XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                                 XHttpDelegate::OnHttpUpRate OnHttpUpRate) {
  if (auto l = WebLoader())
    l->DoHttpUploadFile(url, usePut, urlSuffix, filePath, remoteDir, tips, std::move(onHttpUploadFile),
                        std::move(OnHttpUpRate));
}
// The result comes straight back to the caller, and the callbacks are passed by reference instead
// of being moved into the loader. False can also mean that there was no loader, in which case no
// callback has run.
bool XWebManager::AWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                         const std::optional<std::string>& tips, int32_t retryMax,
                                         const XHttpDelegate::OnHttpUploadFile& onHttpUploadFile,
                                         const XHttpDelegate::OnHttpUpRate& onHttpUpRate,
                                         const XHttpDelegate::OnHttpRetry& onHttpRetry) {
  if (auto l = WebLoader())
    return l->DoAWS_REST_TryUploadFile(url, filePath, tips, retryMax, onHttpUploadFile, onHttpUpRate,
                                       onHttpRetry);
  return false;
}
void XWebManager::StartAWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                              const std::optional<std::string>& tips, int32_t retryMax,
                                              XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                                              XHttpDelegate::OnHttpUpRate onHttpUpRate) {
  if (auto l = WebLoader())
    l->StartAWS_REST_TryUploadFile(url, filePath, tips, retryMax, std::move(onHttpUploadFile),
                                   std::move(onHttpUpRate));
}
void XWebManager::WxMiniDownBundle(const std::string& fileUrl, const std::string& bundleName,
                                   const std::optional<std::string>& tips, int32_t retryMax) {
  // Bundle and file downloads use the update loader, so replacing the web loader does not affect
  // them.
  if (auto l = UpdateLoader()) l->DoWxMiniDownBundle(fileUrl, bundleName, tips, retryMax);
}
void XWebManager::HttpDownBundle(const std::string& fileUrl, const std::string& bundleName,
                                 const std::optional<std::string>& tips, int32_t retryMax,
                                 XHttpDelegate::OnHttpDownBundle onHttpDownBundle,
                                 XHttpDelegate::OnHttpDownRate onHttpDownRate) {
  if (auto l = UpdateLoader())
    l->DoHttpDownBundle(fileUrl, bundleName, tips, retryMax, std::move(onHttpDownBundle),
                        std::move(onHttpDownRate));
}
void XWebManager::HttpDownFile(const std::string& fileUrl, const std::optional<std::string>& tips,
                               int32_t retryMax, XHttpDelegate::OnHttpDownFile onHttpDownFile,
                               XHttpDelegate::OnHttpDownRate onHttpDownRate) {
  if (auto l = UpdateLoader())
    l->DoHttpDownFile(fileUrl, tips, retryMax, std::move(onHttpDownFile), std::move(onHttpDownRate));
}
bool XWebManager::ThreadDownFile(const std::string& fileUrl, const std::optional<std::string>& tips,
                                 int32_t retryMax, const XHttpDelegate::OnHttpDownFile& onHttpDownFile,
                                 const XHttpDelegate::OnHttpDownRate& onHttpDownRate, uint64_t maxBytes) {
  // The local reference lasts until the call returns, so the loader outlives a long download even
  // if it is replaced halfway.
  if (auto l = UpdateLoader())
    return l->ThreadTryDownFile(fileUrl, tips, retryMax, onHttpDownFile, onHttpDownRate, maxBytes);
  return false;
}
void XWebManager::UpdateDownStream(const std::string& fileUrl, int64_t offset, int64_t length,
                                   int32_t timeout, const std::optional<std::string>& tips,
                                   XHttpDelegate::OnHttpDownStream onHttpDownStream) {
  if (auto l = UpdateLoader())
    l->DoHttpDownStream(fileUrl, offset, length, timeout, tips, std::move(onHttpDownStream));
}
bool XWebManager::UpdateDownStreamSync(const std::string& fileUrl, int64_t offset, int64_t length,
                                       const std::optional<std::string>& tips,
                                       const XHttpDelegate::OnHttpDownStream& onHttpDownStream,
                                       const XHttpDelegate::OnHttpDownProgress& OnHttpDownProgress) {
  if (auto l = UpdateLoader())
    return l->HttpTryDownStreamSync(fileUrl, offset, length, tips, onHttpDownStream, OnHttpDownProgress);
  // No loader counts as a failed download, and neither callback is called.
  return false;
}
