// Content downloads of the loader: whole files and byte ranges, as per-frame tasks and blocking.
#include "engine/AssetBundle.h"
#include "engine/DownloadHandlerAssetBundle.h"
#include "foundation/XFileUtil.h"
#include "net/XHttpCurl.h"
#include "net/XHttpWWW.h"

namespace {

// The end of an HTTP byte range is inclusive, hence the - 1: offset 100 and length 50 give
// "bytes=100-149". Call it only after ValidRange, which keeps the sum from overflowing and the end
// from falling before the start.
std::string RangeHeader(int64_t offset, int64_t length) {
  return xlog_detail::Concat("Range: bytes=", offset, "-", offset + length - 1);
}

// The order of the tests matters: length is known to be positive before it is subtracted, so
// INT64_MAX - length cannot overflow, and the last test then keeps offset + length within int64_t.
bool ValidRange(int64_t offset, int64_t length) {
  return offset >= 0 && length >= 1 && offset <= INT64_MAX - length;
}

// The limit is read anew for each transfer. A negative value becomes 0 before the cast; -1 cast
// directly would turn into the largest uint64_t and lift the bound.
uint64_t ReadLimit() {
  return static_cast<uint64_t>(std::max<int32_t>(0, XFileUtil::XFILE_READ_BYTES_LIMIT.load()));
}

}  // namespace

// ---- Tasks ----

void XHttpWWW::DoWxMiniDownBundle(const std::string&, const std::string&, const std::optional<std::string>&,
                                  int32_t) {
  StartWebCoroutine(CoWxMiniDownBundle());
}

// The mini-game build's bundle download; this build has none, so the task only waits its frame.
engine::Task XHttpWWW::CoWxMiniDownBundle() { co_await engine::NextFrame{}; }

void XHttpWWW::DoHttpDownBundle(const std::string& url, const std::string& bundleName,
                                const std::optional<std::string>& tips, int32_t retryMax,
                                XHttpDelegate::OnHttpDownBundle onHttpDownBundle,
                                XHttpDelegate::OnHttpDownRate onHttpDownRate) {
  // Missing tips become an empty string, and the empty Attempt marks a first try with no earlier
  // failure to report.
  StartWebCoroutine(CoHttpDownBundle(shared_from_this(), url, bundleName, tips.value_or(""), retryMax,
                                     std::move(onHttpDownBundle), std::move(onHttpDownRate), {}));
}

// A whole-file attempt whose body is loaded as a bundle (no CRC check); a body that is not one
// fails the attempt like a request error.
engine::Task XHttpWWW::CoHttpDownBundle(Self self, std::string url, std::string bundleName, std::string tips,
                                        int32_t m, XHttpDelegate::OnHttpDownBundle cb,
                                        XHttpDelegate::OnHttpDownRate rate, Attempt at) {
  // Waiting a frame first means that the callback is not made from inside the Do call, even when
  // the gate refuses at once.
  co_await engine::NextFrame{};
  // Read once per attempt, so the gate's message and the request show the same value even if the
  // setting changes meanwhile.
  const int32_t timeout = self->HttpDownFileTimeout;
  // The final failure is reported here and not where the request failed: a failed attempt always
  // starts a successor, and the successor finds no attempt left. The caller therefore hears of it
  // after the retry delay and one more frame.
  if (auto msg = RetryGate("CoHttpDown Bundle ", url, 0, timeout, tips, at, m)) {
    if (cb) cb(url, -1, *msg, nullptr);
    co_return;
  }
  // The first argument true marks the start of the download; later calls pass false with the bytes
  // received so far.
  if (rate) rate(true, 0, 0, 0.0f);
  auto request = std::make_shared<XWebRequest>();
  // Judged by the caller's URL, before FixUrlTimestamp is applied to the request's own copy. The
  // local url stays as given, so callbacks report it and a retry starts from it again.
  OnMotorWebUrlBySSL(url, *request);
  request->url = FixUrlTimestamp(url);
  request->timeout = timeout;
  request->useHttpContinue = HttpUseContinue;
  // Bundles have a bound of their own instead of the general read limit used for plain files.
  request->sink.ExpectWhole(engine::AssetBundle::maxBundleBytes());
  request->SendWebRequest();
  // Checks about ten times a second rather than each frame, which also paces the rate callback.
  while (!request->isDone()) {
    if (rate) rate(false, request->downloadedBytes(), 0, request->downloadProgress());
    co_await engine::WaitSeconds{0.1f};
  }
  std::string error;
  if (!IsWebRequestError(*request)) {
    // The engine's bundle handler makes the bundle from the body on a loader worker; the bundle
    // object is made on the main thread in a later frame.
    engine::DownloadHandlerAssetBundle handler(request->url, 0);
    // data() refers to the bytes inside the request's sink, so the request is kept until the load
    // is over and released only further down.
    handler.CompleteContent(request->data());
    co_await *handler.request();
    if (rate) rate(false, request->downloadedBytes(), 0, request->downloadProgress());
    // A body that arrived whole but yields no bundle gets no callback here; it drops to the retry
    // path below with its own error text.
    if (auto bundle = handler.assetBundle()) {
      handler.Dispose();
      if (cb) cb(url, 0, bundleName, bundle);
      co_return;
    }
    error = "the download is not an asset bundle";
  } else {
    error = request->error();
  }
  // A delay of 0 or less goes straight on to the next attempt.
  if (const float delay = self->HttpRetryDelayTime; delay > 0) co_await engine::WaitSeconds{delay};
  // Built before the request is released, since the response code is read from it.
  std::string text = xlog_detail::Concat(error, " | responseCode_", request->responseCode());
  request.reset();
  // The retry count grows by one per failed attempt, 0, 1, 2 and so on, until the gate refuses. cb
  // is moved along because this task makes no further use of it, and the null rate keeps later
  // attempts silent.
  StartWebCoroutine(
      CoHttpDownBundle(self, url, bundleName, tips, m, std::move(cb), nullptr, {at.retryCnt + 1, -1, text}));
}

void XHttpWWW::DoHttpDownFile(const std::string& url, const std::optional<std::string>& tips,
                              int32_t retryMax, XHttpDelegate::OnHttpDownFile onHttpDownFile,
                              XHttpDelegate::OnHttpDownRate onHttpDownRate) {
  StartWebCoroutine(CoHttpDownFile(shared_from_this(), url, tips.value_or(""), retryMax,
                                   std::move(onHttpDownFile), std::move(onHttpDownRate), {}));
}

// Follows the same course as the bundle task, but hands over the raw bytes, so any body that
// arrives without a request error counts as success.
engine::Task XHttpWWW::CoHttpDownFile(Self self, std::string url, std::string tips, int32_t m,
                                      XHttpDelegate::OnHttpDownFile cb, XHttpDelegate::OnHttpDownRate rate,
                                      Attempt at) {
  co_await engine::NextFrame{};
  const int32_t timeout = self->HttpDownFileTimeout;
  if (auto msg = RetryGate("CoHttpDownFile ", url, 0, timeout, tips, at, m)) {
    if (cb) cb(url, -1, *msg, std::nullopt);
    co_return;
  }
  if (rate) rate(true, 0, 0, 0.0f);
  auto request = std::make_shared<XWebRequest>();
  OnMotorWebUrlBySSL(url, *request);
  request->url = FixUrlTimestamp(url);
  request->timeout = timeout;
  request->useHttpContinue = HttpUseContinue;
  // A body longer than the read limit fails the request, and so goes through the retry path like a
  // connection error.
  request->sink.ExpectWhole(ReadLimit());
  request->SendWebRequest();
  while (!request->isDone()) {
    if (rate) rate(false, request->downloadedBytes(), 0, request->downloadProgress());
    co_await engine::WaitSeconds{0.1f};
  }
  if (!IsWebRequestError(*request)) {
    // The loop sleeps between reports, so the last bytes may have arrived since the latest one;
    // this call brings the caller to the final total before the result.
    if (rate) rate(false, request->downloadedBytes(), 0, request->downloadProgress());
    if (cb) cb(url, 0, "", request->data());
    co_return;
  }
  if (const float delay = self->HttpRetryDelayTime; delay > 0) co_await engine::WaitSeconds{delay};
  std::string text = xlog_detail::Concat(request->error(), " | responseCode_", request->responseCode());
  request.reset();
  // Only the first attempt reports a rate.
  StartWebCoroutine(CoHttpDownFile(self, url, tips, m, std::move(cb), nullptr, {at.retryCnt + 1, -1, text}));
}

void XHttpWWW::DoHttpDownStream(const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                                const std::optional<std::string>& tips,
                                XHttpDelegate::OnHttpDownStream onHttpDownStream) {
  // The time-out is scaled by length once, here; the task and its retries use the result as it is.
  StartWebCoroutine(CoHttpDownStream(shared_from_this(), url, offset, length,
                                     CalcHttpTimeoutByBytes(timeout, length), tips.value_or(""),
                                     std::move(onHttpDownStream), {}));
}

engine::Task XHttpWWW::CoHttpDownStream(Self self, std::string url, int64_t offset, int64_t length,
                                        int32_t timeout, std::string tips, XHttpDelegate::OnHttpDownStream cb,
                                        Attempt at) {
  co_await engine::NextFrame{};
  // Read at each attempt, so a change of the setting also affects a download that is already being
  // retried.
  const int32_t m = self->HttpRetryCountMax;
  if (auto msg = RetryGate("CoHttpDownStream ", url, length, timeout, tips, at, m)) {
    if (cb) cb(url, -1, *msg, std::nullopt);
    co_return;
  }
  std::string text;
  // A range that is not valid sends nothing but still counts as a failed attempt. It passes the
  // delay and the gate like any other, so the caller gets the failure through the usual callback,
  // with a text such as "invalid range | offset_0 | length_0 | responseCode_0".
  if (ValidRange(offset, length)) {
    auto request = std::make_shared<XWebRequest>();
    OnMotorWebUrlBySSL(url, *request);
    request->url = FixUrlTimestamp(url);
    request->timeout = timeout;
    request->useHttpContinue = DownHttpContinue;
    request->headers.push_back(RangeHeader(offset, length));
    // Must be given the same pair as the Range header: the sink checks the Content-Range of a 206
    // against it, and cuts a 200 answer down to it.
    request->sink.ExpectRange(offset, length);
    request->SendWebRequest();
    while (!request->isDone()) co_await engine::NextFrame{};
    if (!IsWebRequestError(*request)) {
      if (cb) cb(url, 0, "", request->data());
      co_return;
    }
    text = xlog_detail::Concat(request->error(), " | responseCode_", request->responseCode());
  } else {
    text = xlog_detail::Concat("invalid range | offset_", offset, " | length_", length, " | responseCode_0");
  }
  if (const float delay = self->HttpRetryDelayTime; delay > 0) co_await engine::WaitSeconds{delay};
  StartWebCoroutine(
      CoHttpDownStream(self, url, offset, length, timeout, tips, std::move(cb), {at.retryCnt + 1, -1, text}));
}

// ---- Blocking whole file ----

bool XHttpWWW::ThreadTryDownFile(const std::string& url, const std::optional<std::string>& tips,
                                 int32_t retryMax, const XHttpDelegate::OnHttpDownFile& onHttpDownFile,
                                 const XHttpDelegate::OnHttpDownRate& onHttpDownRate, uint64_t maxBytes) {
  const std::string tipsText = tips.value_or("");
  int64_t length = 0;
  // The size is asked for only when someone wants progress, since it serves as the divisor there.
  // Without a rate callback length stays 0 and the extra request is saved; with one, a failed
  // query ends the download before it begins.
  if (onHttpDownRate) {
    int32_t code = -1;
    std::string text;
    if (!ThreadTryQueryLength(url, tipsText, retryMax, code, text, length)) {
      if (onHttpDownFile) onHttpDownFile(url, code, text, std::nullopt);
      return false;
    }
  }
  // A known size gives a time-out scaled to it. A length of 0 (not asked) or -1 (not told by the
  // server) falls back to the fixed setting.
  const int32_t timeout = length > 0 ? CalcHttpTimeoutByBytes(0, length) : HttpDownFileTimeout.load();
  std::optional<XBytes> bytes;
  std::string msg;
  const bool ok = BlockingTries(
      "Thread SyncDownFile ", url, length, timeout, tipsText, retryMax,
      [&](std::string& failure) {
        int32_t code = -1;
        // Drops whatever an earlier try left, so bytes belongs to the current try alone.
        bytes.reset();
        // Offset -1 selects the whole file; length then only bounds the body and feeds the
        // progress figure.
        return ThreadSyncDownFile(url, -1, length, timeout, code, failure, bytes, onHttpDownRate, maxBytes);
      },
      msg);
  if (ok) {
    if (onHttpDownFile) onHttpDownFile(url, 0, "", bytes);
    return true;
  }
  if (onHttpDownFile) onHttpDownFile(url, -1, msg, std::nullopt);
  return false;
}

bool XHttpWWW::ThreadTryQueryLength(const std::string& url, const std::string& tips, int32_t retryMax,
                                    int32_t& retWeb, std::string& retResult, int64_t& length) {
  const int32_t timeout = HttpRequestTimeout;
  std::string msg;
  // msg is filled but not passed on: the caller reads retWeb and retResult, which hold the outcome
  // of the last try.
  return BlockingTries(
      "Thread TryQueryLength", url, 0, timeout, tips, retryMax,
      [&](std::string& failure) {
        retWeb = -1;
        retResult.clear();
        length = 0;
        const bool ok = ThreadSyncQueryLength(url, timeout, retWeb, retResult, length);
        // The text is needed twice, by BlockingTries for its own message and by the caller through
        // retResult.
        failure = retResult;
        return ok;
      },
      msg);
}

bool XHttpWWW::ThreadSyncQueryLength(const std::string& url, int32_t timeout, int32_t& retWeb,
                                     std::string& retResult, int64_t& retLength) {
  XHttpSyncRequest request;
  request.url = FixUrlTimestamp(url);
  OnHttpWebUrlBySSL(url, request);
  request.headOnly = true;
  request.timeoutMs = static_cast<int64_t>(timeout) * 1000;
  XHttpBodySink sink;
  // A HEAD answer has no body, so the sink is given no room for one.
  sink.ExpectWhole(0);
  const auto r = XHttpSync::Perform(request, sink);
  if (r.ok) {
    retWeb = 0;
    retResult.clear();
    // May be -1 when no length was reported; the query still counts as successful.
    retLength = r.contentLength;
    return true;
  }
  if (r.httpLevel) {
    retResult =
        xlog_detail::Concat("web query length | ", r.message, " | ", r.StatusName(), " | ", request.url);
    // The status name is added only if the server answered. A connection that timed out has a
    // StatusName but no HTTP status to show.
    if (r.hasResponse) retResult += " | StatusCode_" + r.HttpStatusName();
  } else {
    retResult = xlog_detail::Concat("web query length | ", r.message, " | ", request.url);
  }
  retWeb = -1;
  retLength = 0;
  return false;
}

bool XHttpWWW::ThreadSyncDownFile(const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                                  int32_t& retWeb, std::string& retResult, std::optional<XBytes>& retBytes,
                                  const XHttpDelegate::OnHttpDownRate& onHttpDownRate, uint64_t maxBytes) {
  XHttpSyncRequest request;
  request.url = FixUrlTimestamp(url);
  OnHttpWebUrlBySSL(url, request);
  // Widened before the multiplication, because a 32-bit product would overflow from 2,147,484
  // seconds on.
  request.timeoutMs = static_cast<int64_t>(timeout) * 1000;
  // The same setting drives two things: connection reuse here, and useHttpContinue in the range
  // task.
  request.keepAlive = DownHttpContinue;
  XHttpBodySink sink;
  // Any pair that fails this test leads to a request for the whole file, not to an error.
  if (offset >= 0 && length >= 1 && ValidRange(offset, length)) {
    request.headers.push_back(RangeHeader(offset, length));
    sink.ExpectRange(offset, length);
  } else {
    // The body is bounded while it arrives: by the caller's cap, a known length and the general
    // read limit, whichever is least. The transfer stops at the first byte past it.
    uint64_t bound = ReadLimit();
    if (maxBytes > 0) bound = std::min(bound, maxBytes);
    // With a read limit of 100, a cap of 80 and a known length of 50 the bound is 50. A file that
    // has grown since its length was queried therefore fails instead of being cut.
    if (length > 0) bound = std::min(bound, static_cast<uint64_t>(length));
    sink.ExpectWhole(bound);
  }
  if (onHttpDownRate) {
    // Both callbacks capture locals by reference, which holds because Perform blocks and they run
    // before it returns.
    request.onHeaders = [&] { onHttpDownRate(true, 0, length, 0.0f); };
    sink.onPiece = [&](size_t piece) {
      const uint64_t total = sink.Received();
      // An unknown length reports 0 instead of dividing by zero or a negative number. With a
      // length of 16384, the first 4096 bytes give 0.25.
      const float progress = length < 1 ? 0.0f : static_cast<float>(total) / static_cast<float>(length);
      onHttpDownRate(false, total, static_cast<int64_t>(piece), progress);
    };
  }
  const auto r = XHttpSync::Perform(request, sink);
  if (r.ok) {
    // Closes with a piece of 0 and a progress of 1, which also completes the display when the
    // length was unknown and progress had stayed at 0. It must come before the move below, since
    // Received() is the size of the buffer being moved out.
    if (onHttpDownRate) onHttpDownRate(false, sink.Received(), 0, 1.0f);
    retWeb = 0;
    retResult.clear();
    retBytes = std::move(sink.Bytes());
    return true;
  }
  if (r.httpLevel) {
    retResult =
        xlog_detail::Concat("thread down File | ", r.message, " | ", r.StatusName(), " | ", request.url);
    if (r.hasResponse) retResult += " | StatusCode_" + r.HttpStatusName();
  } else {
    retResult = xlog_detail::Concat("thread down File | ", r.message, " | ", request.url);
  }
  retWeb = -1;
  retBytes.reset();
  return false;
}

// ---- Blocking byte range ----

bool XHttpWWW::HttpTryDownStreamSync(const std::string& url, int64_t offset, int64_t length,
                                     const std::optional<std::string>& tips,
                                     const XHttpDelegate::OnHttpDownStream& onHttpDownStream,
                                     const XHttpDelegate::OnHttpDownProgress& OnHttpDownProgress) {
  // Worked out from the length before the range is checked; a bad range is caught later, inside
  // each try.
  const int32_t timeout = CalcHttpTimeoutByBytes(0, length);
  std::optional<XBytes> bytes;
  std::string msg;
  const bool ok = BlockingTries(
      "HttpDownStreamSync ", url, length, timeout, tips.value_or(""), HttpRetryCountMax,
      [&](std::string& failure) {
        int32_t code = -1;
        // bytes needs no reset here because HttpDownStreamSync clears it on entry.
        return HttpDownStreamSync(url, offset, length, timeout, code, failure, bytes, OnHttpDownProgress);
      },
      msg);
  if (ok) {
    if (onHttpDownStream) onHttpDownStream(url, 0, "", bytes);
    return true;
  }
  if (onHttpDownStream) onHttpDownStream(url, -1, msg, std::nullopt);
  return false;
}

bool XHttpWWW::HttpDownStreamSync(const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                                  int32_t& retWeb, std::string& retResult, std::optional<XBytes>& retBytes,
                                  const XHttpDelegate::OnHttpDownProgress& OnHttpDownProgress) {
  // Sets the failure outcome first, so the early return and the error path below need not touch
  // these two again.
  retWeb = -1;
  retBytes.reset();
  if (!ValidRange(offset, length)) {
    retResult = xlog_detail::Concat("invalid range | offset_", offset, " | length_", length);
    return false;
  }
  XHttpSyncRequest request;
  request.url = FixUrlTimestamp(url);
  OnHttpWebUrlBySSL(url, request);
  request.timeoutMs = static_cast<int64_t>(timeout) * 1000;
  request.keepAlive = DownHttpContinue;
  request.headers.push_back(RangeHeader(offset, length));
  XHttpBodySink sink;
  sink.ExpectRange(offset, length);
  if (OnHttpDownProgress) {
    // The listener gets piece sizes only and has to add them up itself; the true call marks the
    // point from which to count, again for each try.
    request.onHeaders = [&] { OnHttpDownProgress(true, 0); };
    sink.onPiece = [&](size_t piece) { OnHttpDownProgress(false, static_cast<int64_t>(piece)); };
  }
  const auto r = XHttpSync::Perform(request, sink);
  // More bytes than asked were on the way: only the asked ones are kept.
  if (sink.Overran() && sink.Status() == 206) XLog::LogError("Http DownStreamSync | http read loop | ", url);
  if (r.ok) {
    retWeb = 0;
    retResult.clear();
    retBytes = std::move(sink.Bytes());
    return true;
  }
  if (r.httpLevel) {
    // The URL is left out of this text, unlike in the whole-file messages; the Try method passes
    // it to BlockingTries and to the callback separately.
    retResult = xlog_detail::Concat("webE | ", r.message, " | ", r.StatusName());
    if (r.hasResponse) retResult += " | StatusCode_" + r.HttpStatusName();
  } else {
    retResult = r.message;
  }
  return false;
}
