/*
 * Declares a manager whose state is split in two. The multi handle and its polling task belong to
 * the instance and live from Awake or InitStart to OnDestroy. The loaders and their mutex are
 * static, so the entries work without an instance pointer and OnDestroy leaves the loaders set.
 * Entries returning void hand their callbacks over to the loader, while those returning bool pass
 * them by reference and report the result directly.
 */
#pragma once
// XWebManager: the manager of the HTTP layer. It owns the two loaders (web-service requests and
// content downloads), runs the asynchronous requests as its own per-frame tasks on one curl multi
// handle, and forwards each static entry to its loader. Entries do nothing before InitStart.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/XManagerName.h"
#include "core/XUManager.h"
#include "net/XHttpWWW.h"

// A forward declaration is enough here because shared_ptr can hold an incomplete type; the curl
// header is needed only where the handle is created or used.
class XCurlMulti;

class XWebManager : public XUManager {
 public:
  // Null until the first Awake, and again once the current instance is destroyed. The pointer has
  // no lock, unlike the loaders.
  static XWebManager* Instance() { return gInstance; }
  static inline XWebManager* gInstance = nullptr;

  // Runs the base start and (re)creates both loaders with their start settings.
  bool InitStart();

  // The loaders; the scripts may replace either one. Null before InitStart.
  static std::shared_ptr<XHttpWWW> WebLoader();
  static std::shared_ptr<XHttpWWW> UpdateLoader();
  // Passing null is allowed and turns the web entries into no-ops until another loader is set.
  static void SetWebLoader(std::shared_ptr<XHttpWWW> loader);
  static void SetUpdateLoader(std::shared_ptr<XHttpWWW> loader);

  // The multi handle that the asynchronous requests share (main thread).
  const std::shared_ptr<XCurlMulti>& Multi() const { return mMulti; }

  // ---- Entries ----
  static void HttpTryGetUrl(const std::string& url, int32_t retryMax, bool bFixTimestamp,
                            XHttpDelegate::OnHttpGetUrl onHttpGetUrl);
  static void HttpGetUrl(const std::string& url, bool bFixTimestamp,
                         XHttpDelegate::OnHttpGetUrl onHttpGetUrl);
  static void HttpPostUrl(const std::string& url, bool bFixTimestamp,
                          const std::optional<std::string>& urlSuffix,
                          XHttpDelegate::OnHttpPostUrl onHttpPostUrl);
  static void HttpUploadFile(const std::string& url, bool usePut, const std::optional<std::string>& urlSuffix,
                             const std::string& filePath, const std::optional<std::string>& remoteDir,
                             const std::optional<std::string>& tips,
                             XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                             XHttpDelegate::OnHttpUpRate OnHttpUpRate);
  // Returns false both when the loader reports failure and when there is no loader.
  static bool AWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                     const std::optional<std::string>& tips, int32_t retryMax,
                                     const XHttpDelegate::OnHttpUploadFile& onHttpUploadFile,
                                     const XHttpDelegate::OnHttpUpRate& onHttpUpRate,
                                     const XHttpDelegate::OnHttpRetry& onHttpRetry);
  // Takes no retry callback and returns nothing, so the outcome can be learned only through the
  // upload callback.
  static void StartAWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                          const std::optional<std::string>& tips, int32_t retryMax,
                                          XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                                          XHttpDelegate::OnHttpUpRate onHttpUpRate);
  static void WxMiniDownBundle(const std::string& fileUrl, const std::string& bundleName,
                               const std::optional<std::string>& tips, int32_t retryMax);
  static void HttpDownBundle(const std::string& fileUrl, const std::string& bundleName,
                             const std::optional<std::string>& tips, int32_t retryMax,
                             XHttpDelegate::OnHttpDownBundle onHttpDownBundle,
                             XHttpDelegate::OnHttpDownRate onHttpDownRate);
  static void HttpDownFile(const std::string& fileUrl, const std::optional<std::string>& tips,
                           int32_t retryMax, XHttpDelegate::OnHttpDownFile onHttpDownFile,
                           XHttpDelegate::OnHttpDownRate onHttpDownRate);
  // `maxBytes` above 0 caps the body as it arrives.
  static bool ThreadDownFile(const std::string& fileUrl, const std::optional<std::string>& tips,
                             int32_t retryMax, const XHttpDelegate::OnHttpDownFile& onHttpDownFile,
                             const XHttpDelegate::OnHttpDownRate& onHttpDownRate, uint64_t maxBytes = 0);
  // Takes a timeout for this one request; the synchronous variant below has no such parameter.
  static void UpdateDownStream(const std::string& fileUrl, int64_t offset, int64_t length, int32_t timeout,
                               const std::optional<std::string>& tips,
                               XHttpDelegate::OnHttpDownStream onHttpDownStream);
  // Reports through a progress callback as well as the stream callback, and returns the result to
  // the caller.
  static bool UpdateDownStreamSync(const std::string& fileUrl, int64_t offset, int64_t length,
                                   const std::optional<std::string>& tips,
                                   const XHttpDelegate::OnHttpDownStream& onHttpDownStream,
                                   const XHttpDelegate::OnHttpDownProgress& OnHttpDownProgress);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Task PollTransfers();

  std::shared_ptr<XCurlMulti> mMulti;
  // Kept so that a second InitStart can see that the poller is running and does not start another,
  // which would poll the handle twice per frame.
  engine::Coroutine mPoller;
  // Guards only the two pointers below, for as long as it takes to copy or swap them. It is not
  // held while a loader works, so a slow request does not block other callers.
  static inline std::mutex gLoaderMutex;
  static inline std::shared_ptr<XHttpWWW> gWebLoader;
  static inline std::shared_ptr<XHttpWWW> gUpdateLoader;
};
