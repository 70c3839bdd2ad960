/*
 * Loads content over HTTP in two styles that share the settings and helpers of XHttpBase. A
 * per-frame download enters through a Do method, which copies its arguments into a coroutine; a
 * failed attempt passes its error text to a successor coroutine in an Attempt, and RetryGate
 * decides at the start of that successor whether to go on or report failure. A blocking download
 * enters through a Try method, which repeats a single-attempt method under BlockingTries and makes
 * the final callback itself. The single-attempt methods report through reference parameters.
 */
#pragma once
// XHttpWWW: the loader. Asynchronous kinds run as per-frame tasks of the web manager (one task per
// attempt; a retry is a new task) and call back on the main thread; blocking kinds run on the
// calling thread and call back there. A task holds its loader, so a loader replaced by the
// scripts lives until its last task ends.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/XHttpBase.h"

// Fields of a form, in order, duplicates kept.
using XWWWForm = std::vector<std::pair<std::string, std::string>>;

// The per-frame downloads call shared_from_this(), so a loader must already be owned by a
// shared_ptr when they are started. On an object built on the stack that call throws
// std::bad_weak_ptr.
class XHttpWWW : public XHttpBase, public std::enable_shared_from_this<XHttpWWW> {
 public:
  // Gives the loader the shared ownership that shared_from_this() relies on.
  static std::shared_ptr<XHttpWWW> Create() { return std::make_shared<XHttpWWW>(); }

  // ---- Requests and uploads ----
  void DoHttpTryGetUrl(const std::string& url, int32_t retryMax, bool bFixTimestamp,
                       XHttpDelegate::OnHttpGetUrl onHttpTryGetUrl);
  void DoHttpGetUrl(const std::string& url, bool bFixTimestamp, XHttpDelegate::OnHttpGetUrl onHttpGetUrl);
  void DoHttpPostUrl(const std::string& url, bool bFixTimestamp, const std::optional<std::string>& urlSuffix,
                     XHttpDelegate::OnHttpPostUrl onHttpPostUrl);
  bool DoHttpFcm(const std::string& url, const std::string& content,
                 const std::optional<std::string>& contentType);
  void DoHttpUploadFile(const std::string& url, bool usePut, const std::optional<std::string>& urlSuffix,
                        const std::string& filePath, const std::optional<std::string>& remoteDir,
                        const std::optional<std::string>& tips,
                        XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                        XHttpDelegate::OnHttpUpRate onHttpUpRate);
  void StartAWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                   const std::optional<std::string>& tips, int32_t retryMax,
                                   XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                                   XHttpDelegate::OnHttpUpRate onHttpUpRate);
  bool DoAWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                const std::optional<std::string>& tips, int32_t retryMax,
                                const XHttpDelegate::OnHttpUploadFile& onHttpUploadFile,
                                const XHttpDelegate::OnHttpUpRate& onHttpUpRate,
                                const XHttpDelegate::OnHttpRetry& onHttpRetry);
  bool AWS_REST_UploadFile(const std::string& url, const std::string& filePath, int32_t timeout,
                           int32_t& retWeb, std::string& retResult,
                           const XHttpDelegate::OnHttpUpRate& onHttpUpRate);
  // The form of a "?k=v&k=v" suffix: empty for an empty suffix, none when it is not of that shape.
  static std::optional<XWWWForm> UrlToWWWForm(const std::optional<std::string>& urlSuffix);

  // ---- Downloads ----
  void DoWxMiniDownBundle(const std::string& url, const std::string& bundleName,
                          const std::optional<std::string>& tips, int32_t retryMax);
  // On success the callback gets code 0, the bundle name in the text argument and the bundle. When
  // the attempts run out it gets -1, the failure text and a null bundle. Rates are reported during
  // the first attempt only, so a retry does not restart the caller's progress.
  void DoHttpDownBundle(const std::string& url, const std::string& bundleName,
                        const std::optional<std::string>& tips, int32_t retryMax,
                        XHttpDelegate::OnHttpDownBundle onHttpDownBundle,
                        XHttpDelegate::OnHttpDownRate onHttpDownRate);
  // Ends with code 0, an empty text and the whole body in memory, or with -1, the failure text and
  // no body. The body is capped by the general read limit.
  void DoHttpDownFile(const std::string& url, const std::optional<std::string>& tips, int32_t retryMax,
                      XHttpDelegate::OnHttpDownFile onHttpDownFile,
                      XHttpDelegate::OnHttpDownRate onHttpDownRate);
  // Takes no retry count: each attempt reads HttpRetryCountMax. The given time-out is not used as
  // it stands but goes through CalcHttpTimeoutByBytes together with the length. A range that is
  // not valid is reported through the callback, like a failed request.
  void DoHttpDownStream(const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                        const std::optional<std::string>& tips,
                        XHttpDelegate::OnHttpDownStream onHttpDownStream);
  // `maxBytes` above 0 caps the body as it arrives (the general read limit caps it anyway).
  bool ThreadTryDownFile(const std::string& url, const std::optional<std::string>& tips, int32_t retryMax,
                         const XHttpDelegate::OnHttpDownFile& onHttpDownFile,
                         const XHttpDelegate::OnHttpDownRate& onHttpDownRate, uint64_t maxBytes = 0);
  // Returns after the last try, with onHttpDownStream already called on this thread. The progress
  // callback gets (true, 0) once the headers are in and then (false, piece size) for each piece;
  // it gets no running total, and a retry starts the sequence again.
  bool HttpTryDownStreamSync(const std::string& url, int64_t offset, int64_t length,
                             const std::optional<std::string>& tips,
                             const XHttpDelegate::OnHttpDownStream& onHttpDownStream,
                             const XHttpDelegate::OnHttpDownProgress& OnHttpDownProgress);

 private:
  // What one attempt hands to the next. The Do methods start with {}, and a failed download passes
  // {retryCnt + 1, -1, text}, so the third attempt starts with retryCnt 2 and the text of the
  // second one's failure.
  struct Attempt {
    // Attempts that have already failed; 0 in the first one.
    int32_t retryCnt = 0;
    // 0 before anything has failed, -1 after a failed download attempt.
    int32_t webRet = 0;
    // Text of the previous failure, kept so that the final message can still tell why the last
    // request failed.
    std::string result;
  };
  using Self = std::shared_ptr<XHttpWWW>;

  // The retry check of a task's second step: the failure message when no attempt is left.
  static std::optional<std::string> RetryGate(const char* prefix, const std::string& url, int64_t length,
                                              int32_t timeout, const std::string& tips, const Attempt& at,
                                              int32_t m);

  // The tasks take their strings and callbacks by value because the coroutine frame outlives the
  // call that started it; a reference parameter could dangle after the first co_await. The self
  // argument keeps the loader alive for the same span.
  static engine::Task CoHttpGet(Self self, const char* prefix, std::string url, int32_t m, bool bFixTimestamp,
                                XHttpDelegate::OnHttpGetUrl cb, Attempt at);
  static engine::Task CoHttpPostUrl(Self self, std::string url, bool bFixTimestamp,
                                    std::optional<std::string> urlSuffix, XHttpDelegate::OnHttpPostUrl cb,
                                    Attempt at);
  static engine::Task CoHttpUploadFile(Self self, std::string url, bool usePut,
                                       std::optional<std::string> urlSuffix, std::string filePath,
                                       std::string remoteDir, std::string tips,
                                       XHttpDelegate::OnHttpUploadFile cb, XHttpDelegate::OnHttpUpRate rate,
                                       Attempt at);
  static engine::Task CoAWS_REST_UploadFile(Self self, std::string url, std::string filePath,
                                            std::string tips, int32_t timeout, int32_t m,
                                            XHttpDelegate::OnHttpUploadFile cb,
                                            XHttpDelegate::OnHttpUpRate rate, Attempt at);
  // Takes no Self, since it touches no loader state.
  static engine::Task CoWxMiniDownBundle();
  static engine::Task CoHttpDownBundle(Self self, std::string url, std::string bundleName, std::string tips,
                                       int32_t m, XHttpDelegate::OnHttpDownBundle cb,
                                       XHttpDelegate::OnHttpDownRate rate, Attempt at);
  // A null rate callback is allowed and is what every retry receives.
  static engine::Task CoHttpDownFile(Self self, std::string url, std::string tips, int32_t m,
                                     XHttpDelegate::OnHttpDownFile cb, XHttpDelegate::OnHttpDownRate rate,
                                     Attempt at);
  // The time-out is the one already worked out by DoHttpDownStream; retries pass it on unchanged
  // so that it is not scaled twice.
  static engine::Task CoHttpDownStream(Self self, std::string url, int64_t offset, int64_t length,
                                       int32_t timeout, std::string tips, XHttpDelegate::OnHttpDownStream cb,
                                       Attempt at);

  // Time-out of a presigned PUT of this file.
  int32_t UploadTimeoutOf(const std::string& filePath) const;

  // Repeats ThreadSyncQueryLength. The three reference parameters are cleared before each try, so
  // afterwards they describe the last one.
  bool ThreadTryQueryLength(const std::string& url, const std::string& tips, int32_t retryMax,
                            int32_t& retWeb, std::string& retResult, int64_t& length);
  // One HEAD request. Success does not promise a usable size: contentLength starts at -1 in the
  // result, so callers must test for a length above 0.
  bool ThreadSyncQueryLength(const std::string& url, int32_t timeout, int32_t& retWeb, std::string& retResult,
                             int64_t& retLength);
  // One attempt. A valid offset and length ask for that range; any other pair, such as offset -1,
  // asks for the whole file, and a length above 0 then serves as an upper bound on the body.
  bool ThreadSyncDownFile(const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                          int32_t& retWeb, std::string& retResult, std::optional<XBytes>& retBytes,
                          const XHttpDelegate::OnHttpDownRate& onHttpDownRate, uint64_t maxBytes);
  // One attempt at a range. Unlike ThreadSyncDownFile it never falls back to the whole file: a
  // range that is not valid fails before a request is made.
  bool HttpDownStreamSync(const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                          int32_t& retWeb, std::string& retResult, std::optional<XBytes>& retBytes,
                          const XHttpDelegate::OnHttpDownProgress& OnHttpDownProgress);
};
