// Web-service requests of the loader: GET, try-GET, POST, the FCM POST, uploads and presigned PUTs.
#include <curl/curl.h>

#include <random>

#include "foundation/XFileUtil.h"
#include "foundation/XMd5.h"
#include "net/XHttpCurl.h"
#include "net/XHttpWWW.h"

namespace {

// Percent-encodes one key or value for a form body, so a space becomes %20 and not "+". The length
// is passed along, so a zero byte inside s does not cut the text short. If curl returns null the
// result is an empty string, and curl_free accepts that null.
std::string Escape(const std::string& s) {
  char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

std::string FormEncode(const XWWWForm& form) {
  std::string body;
  for (const auto& [k, v] : form) {
    // Each pair adds at least "=", so an empty body means this is the first pair and needs no
    // separator. The pairs (a, "x y") and (b, "1") give a=x%20y&b=1.
    if (!body.empty()) body += '&';
    body += Escape(k) + "=" + Escape(v);
  }
  return body;
}

XBytes ToBytes(std::string_view s) { return XBytes(s.begin(), s.end()); }

std::string FileNameOf(const std::string& filePath) {
  // Both kinds of separator count, and a path that ends in one gives an empty name.
  const size_t slash = filePath.find_last_of("/\\");
  return slash == std::string::npos ? filePath : filePath.substr(slash + 1);
}

// A multipart/form-data body: the text fields, then the file part.
std::string MultipartBody(const XWWWForm& fields, const std::string& fileField, const std::string& fileName,
                          const std::string& contentType, const XBytes& file, std::string& boundary) {
  std::mt19937_64 rng(std::random_device{}());
  // The boundary also goes back to the caller, because the Content-Type header must name the same
  // string that separates the parts here.
  boundary = "----zelmora" + std::to_string(rng());
  std::string body;
  for (const auto& [k, v] : fields)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fileField + "\"; filename=\"" +
          fileName + "\"\r\nContent-Type: " + contentType + "\r\n\r\n";
  // Appended as a range, so zero bytes in the file stay in the body.
  body.append(file.begin(), file.end());
  // The leading CRLF belongs to the delimiter and not to the file; the closing "--" marks the end
  // of the last part.
  body += "\r\n--" + boundary + "--\r\n";
  return body;
}

}  // namespace

// Decides at the start of an attempt whether it may still send. Null means go on; a text means the
// tries are used up, and the caller hands it to its callback with -1. With m = 3 the attempts with
// retryCnt 0, 1 and 2 send and the one with 3 stops here, so three requests go out. With m at 1 or
// below there is a single request.
std::optional<std::string> XHttpWWW::RetryGate(const char* prefix, const std::string& url, int64_t length,
                                               int32_t timeout, const std::string& tips, const Attempt& at,
                                               int32_t m) {
  if (at.retryCnt < 1) return std::nullopt;
  // at.result describes the attempt before this one, so a failure is logged only when the next
  // attempt begins.
  std::string msg = FormatHttpRetryMsg(url, length, timeout, tips, at.result, at.retryCnt, m);
  XLog::LogWarning(prefix, msg);
  if (at.retryCnt < m) return std::nullopt;
  // With m below 1 the final failure stays at warning level.
  if (m >= 1) XLog::LogError(prefix, msg);
  return msg;
}

// Splits the part after the first "?" into pairs, copied without decoding. Missing or empty text
// gives an empty form, while text that has no "?" or has a piece without "=" gives null, so
// callers can tell "nothing to send" from "not a form".
std::optional<XWWWForm> XHttpWWW::UrlToWWWForm(const std::optional<std::string>& urlSuffix) {
  if (!urlSuffix || urlSuffix->empty()) return XWWWForm{};
  const size_t q = urlSuffix->find('?');
  if (q == std::string::npos) return std::nullopt;
  XWWWForm form;
  const std::string query = urlSuffix->substr(q + 1);
  size_t start = 0;
  for (;;) {
    const size_t amp = query.find('&', start);
    // For "a=1&b=2" amp is 3 and the piece is "a=1"; start then becomes 4 and the last piece is
    // "b=2". An empty query or a trailing "&" leaves an empty piece, which has no "=" and makes
    // the whole result null.
    const std::string piece = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    const size_t eq = piece.find('=');
    if (eq == std::string::npos) return std::nullopt;  // fewer than two parts
    // The value ends at a second "=": in "k=v=w" eq is 1 and eq2 is 3, so one character is taken,
    // "v". Without a second "=", npos takes the rest of the piece.
    const size_t eq2 = piece.find('=', eq + 1);
    form.emplace_back(piece.substr(0, eq),
                      piece.substr(eq + 1, eq2 == std::string::npos ? eq2 : eq2 - eq - 1));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return form;
}

// ---- GET and try-GET ----

void XHttpWWW::DoHttpTryGetUrl(const std::string& url, int32_t retryMax, bool bFixTimestamp,
                               XHttpDelegate::OnHttpGetUrl onHttpTryGetUrl) {
  StartWebCoroutine(CoHttpGet(shared_from_this(), "CoHttpTryGetUrl ", url, retryMax, bFixTimestamp,
                              std::move(onHttpTryGetUrl), {}));
}

void XHttpWWW::DoHttpGetUrl(const std::string& url, bool bFixTimestamp,
                            XHttpDelegate::OnHttpGetUrl onHttpGetUrl) {
  // The retry limit is read once here and carried through the whole chain, whereas CoHttpPostUrl
  // reads it again on each attempt.
  StartWebCoroutine(CoHttpGet(shared_from_this(), "CoHttpGetUrl ", url, HttpRetryCountMax, bFixTimestamp,
                              std::move(onHttpGetUrl), {}));
}

// Makes one attempt. After a failure it starts a new coroutine of itself with retryCnt raised by
// one and the error text in at, so the chain ends in a success or in RetryGate. self keeps the
// object alive while the coroutine is suspended, and the strings are taken by value because the
// caller's may be gone by then. prefix is a bare pointer, so its text must outlive the chain, as a
// literal does.
engine::Task XHttpWWW::CoHttpGet(Self self, const char* prefix, std::string url, int32_t m,
                                 bool bFixTimestamp, XHttpDelegate::OnHttpGetUrl cb, Attempt at) {
  co_await engine::NextFrame{};
  const int32_t timeout = self->HttpRequestTimeout;
  if (auto msg = RetryGate(prefix, url, 0, timeout, "", at, m)) {
    if (cb) cb(url, -1, *msg);
    co_return;
  }
  auto request = std::make_shared<XWebRequest>();
  OnMotorWebUrlBySSL(url, *request);
  // url itself is left unchanged, so each retry starts from the original address and the callback
  // gets the one the caller passed.
  request->url = bFixTimestamp ? FixUrlTimestamp(url) : url;
  request->timeout = timeout;
  request->useHttpContinue = HttpUseContinue;
  request->SendWebRequest();
  while (!request->isDone()) co_await engine::NextFrame{};
  if (!IsWebRequestError(*request)) {
    if (cb) cb(url, 0, request->text());
    co_return;
  }
  // The pause also follows the last failed try, because only the next coroutine finds the limit
  // reached; the callback's -1 arrives after it.
  if (const float delay = self->HttpRetryDelayTime; delay > 0) co_await engine::WaitSeconds{delay};
  std::string text = FormatWebRequestError(*request);
  if (const std::string body = request->text(); !body.empty()) text += " | downText_" + body;
  // Released only after the error and the body have been read; the next attempt builds its own
  // request.
  request.reset();
  StartWebCoroutine(
      CoHttpGet(self, prefix, url, m, bFixTimestamp, std::move(cb), {at.retryCnt + 1, -1, text}));
}

// ---- POST ----

void XHttpWWW::DoHttpPostUrl(const std::string& url, bool bFixTimestamp,
                             const std::optional<std::string>& urlSuffix,
                             XHttpDelegate::OnHttpPostUrl onHttpPostUrl) {
  StartWebCoroutine(
      CoHttpPostUrl(shared_from_this(), url, bFixTimestamp, urlSuffix, std::move(onHttpPostUrl), {}));
}

// The same retry chain as CoHttpGet, with the form text carried along so that each attempt can
// build its body again.
engine::Task XHttpWWW::CoHttpPostUrl(Self self, std::string url, bool bFixTimestamp,
                                     std::optional<std::string> urlSuffix, XHttpDelegate::OnHttpPostUrl cb,
                                     Attempt at) {
  co_await engine::NextFrame{};
  const int32_t timeout = self->HttpRequestTimeout;
  const int32_t m = self->HttpRetryCountMax;
  if (auto msg = RetryGate("CoHttpPostUrl ", url, 0, timeout, "", at, m)) {
    if (cb) cb(url, -1, *msg);
    co_return;
  }
  auto request = std::make_shared<XWebRequest>();
  OnMotorWebUrlBySSL(url, *request);
  request->method = "POST";
  request->url = bFixTimestamp ? FixUrlTimestamp(url) : url;
  request->timeout = timeout;
  request->useHttpContinue = HttpUseContinue;
  const auto form = UrlToWWWForm(urlSuffix);
  // form is null only when urlSuffix holds text that is not a form, and that text is then sent
  // unchanged as the body. "?a=1&b=2" is sent as a=1&b=2, and a missing urlSuffix gives an empty
  // body.
  request->uploadData = ToBytes(form ? FormEncode(*form) : *urlSuffix);
  request->hasUploadData = true;
  request->headers.push_back("Content-Type: application/x-www-form-urlencoded");
  request->SendWebRequest();
  while (!request->isDone()) co_await engine::NextFrame{};
  if (!IsWebRequestError(*request)) {
    if (cb) cb(url, 0, request->text());
    request->Abort();
    co_return;
  }
  if (const float delay = self->HttpRetryDelayTime; delay > 0) co_await engine::WaitSeconds{delay};
  std::string text = FormatWebRequestError(*request);
  if (const std::string body = request->text(); !body.empty()) text += " | downText_" + body;
  request.reset();
  StartWebCoroutine(CoHttpPostUrl(self, url, bFixTimestamp, std::move(urlSuffix), std::move(cb),
                                  {at.retryCnt + 1, -1, text}));
}

// ---- FCM POST (blocking) ----

bool XHttpWWW::DoHttpFcm(const std::string& url, const std::string& content,
                         const std::optional<std::string>& contentType) {
  const std::string type =
      contentType && !contentType->empty() ? *contentType : std::string("application/json; charset=UTF-8");
  // Widened before the multiplication, so a large number of seconds cannot overflow 32 bits; 30
  // becomes 30000.
  const int64_t timeoutMs = static_cast<int64_t>(HttpRequestTimeout.load()) * 1000;
  XHttpSyncRequest request;
  request.method = "POST";
  request.url = url;
  request.timeoutMs = timeoutMs;
  request.keepAlive = HttpUseContinue;
  OnHttpWebUrlBySSL(url, request);
  request.httpVersion = XHttpVersion::Http11;  // whatever the set-up chose
  request.headers.push_back("Content-Type: " + type);
  const XBytes body = ToBytes(content);
  // The request holds only a pointer, so body must outlive Perform.
  request.body = &body;
  XHttpBodySink sink;
  // A negative limit is raised to 0 first, since the cast to unsigned would turn it into a huge
  // one.
  sink.ExpectWhole(static_cast<uint64_t>(std::max<int32_t>(0, XFileUtil::XFILE_READ_BYTES_LIMIT.load())));
  // There is one try only: a failure is logged and returned as false.
  const auto r = XHttpSync::Perform(request, sink);
  if (!r.ok) {
    XLog::LogError("[DoHttpFcm] error | ", r.message, " | timeout | ", timeoutMs, " | ", url);
    return false;
  }
  XLog::LogWarning(url, std::string(sink.Bytes().begin(), sink.Bytes().end()));
  return true;
}

// ---- Upload by PUT or multipart form ----

void XHttpWWW::DoHttpUploadFile(const std::string& url, bool usePut,
                                const std::optional<std::string>& urlSuffix, const std::string& filePath,
                                const std::optional<std::string>& remoteDir,
                                const std::optional<std::string>& tips,
                                XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                                XHttpDelegate::OnHttpUpRate onHttpUpRate) {
  StartWebCoroutine(CoHttpUploadFile(shared_from_this(), url, usePut, urlSuffix, filePath,
                                     remoteDir.value_or(""), tips.value_or(""), std::move(onHttpUploadFile),
                                     std::move(onHttpUpRate), {}));
}

// One upload attempt, chained like CoHttpGet. PUT puts remoteDir and the file name into the
// address and does not use urlSuffix; POST keeps the address and sends them inside the multipart
// body. A failure found before sending takes the same way out as a failed request, so it also
// waits and uses up a try.
engine::Task XHttpWWW::CoHttpUploadFile(Self self, std::string url, bool usePut,
                                        std::optional<std::string> urlSuffix, std::string filePath,
                                        std::string remoteDir, std::string tips,
                                        XHttpDelegate::OnHttpUploadFile cb, XHttpDelegate::OnHttpUpRate rate,
                                        Attempt at) {
  co_await engine::NextFrame{};
  const int32_t timeout = self->HttpUploadFileTimeout;
  const int32_t m = self->HttpRetryCountMax;
  if (auto msg = RetryGate("CoHttpUploadFile ", url, 0, timeout, tips, at, m)) {
    if (cb) cb(url, -1, *msg, std::nullopt);
    co_return;
  }
  const std::string fileName = FileNameOf(filePath);
  const std::string contentType = ContentTypeOfFile(fileName);
  std::string target = url;
  std::string failure;  // a reason to fail this attempt before any request
  // Created before the checks, because the error text at the end reads responseCode() even when
  // nothing was sent.
  auto request = std::make_shared<XWebRequest>();
  OnMotorWebUrlBySSL(url, *request);
  request->timeout = timeout;
  request->useHttpContinue = HttpUseContinue;
  request->hasUploadData = true;
  // The file is read again on every attempt, so one that appears or changes between tries is
  // picked up.
  const auto body = LoadBytesFile(filePath);
  if (!body) {
    failure = "file not readable";
  } else if (usePut) {
    // For remoteDir "a" and file "/x/b.png" the parts are joined in the order url, "a", "b.png".
    if (!remoteDir.empty()) target = XFileUtil::PathConcat(target, remoteDir);
    target = XFileUtil::PathConcat(target, fileName);
    request->method = "PUT";
    request->url = target;
    request->uploadData = *body;
    request->headers.push_back("Content-Type: " + contentType);
  } else if (auto form = UrlToWWWForm(urlSuffix)) {
    if (!remoteDir.empty()) form->emplace_back("folder", remoteDir);
    std::string boundary;
    const std::string multipart = MultipartBody(*form, "ImgData", fileName, contentType, *body, boundary);
    request->method = "POST";
    request->url = url;
    request->uploadData = ToBytes(multipart);
    request->headers.push_back("Content-Type: multipart/form-data; boundary=" + boundary);
  } else {
    // Without a form the file would never be sent: that is no upload, so it is reported as a failure.
    failure = "no form in urlSuffix, file not sent";
  }
  if (failure.empty()) {
    // This opening call alone passes true and the total size; the later ones pass 0 in that place
    // and report the bytes sent and the progress.
    if (rate) rate(true, 0, static_cast<int64_t>(body->size()), 0.0f);
    request->SendWebRequest();
    while (!request->isDone()) {
      if (rate) rate(false, request->uploadedBytes(), 0, request->uploadProgress());
      co_await engine::WaitSeconds{0.1f};
    }
    if (!IsWebRequestError(*request)) {
      // The loop looks only every 0.1 s and ends without a report, so this call delivers the final
      // figures.
      if (rate) rate(false, request->uploadedBytes(), 0, request->uploadProgress());
      // target is the address the file went to; for POST it equals url.
      if (cb) cb(url, 0, "", target);
      request->Abort();
      co_return;
    }
    failure = request->error();
  }
  if (const float delay = self->HttpRetryDelayTime; delay > 0) co_await engine::WaitSeconds{delay};
  std::string text = xlog_detail::Concat(remoteDir, " | ", fileName, " | ", failure, " | responseCode_",
                                         request->responseCode());
  request.reset();
  StartWebCoroutine(CoHttpUploadFile(self, url, usePut, std::move(urlSuffix), filePath, remoteDir, tips,
                                     std::move(cb), std::move(rate), {at.retryCnt + 1, -1, text}));
}

// ---- Presigned PUT ----

int32_t XHttpWWW::UploadTimeoutOf(const std::string& filePath) const {
  // The configured timeout stands for a missing or empty file. Otherwise the size decides, and a
  // result of 0 or less falls back to the configured value.
  int32_t t = HttpUploadFileTimeout;
  int64_t size = XFileUtil::FileExists(filePath) ? XFileUtil::GetFileSize(filePath) : 0;
  if (size > 0) t = CalcHttpTimeoutByBytes(0, size);
  if (t <= 0) t = HttpUploadFileTimeout;
  return t;
}

namespace {

// One presigned PUT on the blocking client. `taskForm` is the per-frame task's variant (a digest
// header, no keep-alive, the content type with a trailing ";").
bool RestPut(const std::string& url, const std::string& filePath, int32_t timeout, bool taskForm,
             const XHttpDelegate::OnHttpUpRate& rate, int32_t& retWeb, std::string& retResult) {
  const int64_t timeoutMs = static_cast<int64_t>(timeout) * 1000;
  std::string failure;
  XHttpSyncResult r;
  // body and sink live outside the branch because the request points at body during Perform and
  // the sink is read at the end.
  const auto body = XHttpBase::LoadBytesFile(filePath);
  XHttpBodySink sink;
  if (!body) {
    failure = "file not readable | " + filePath;
  } else {
    std::string type = XHttpBase::ContentTypeOfFile(FileNameOf(filePath));
    if (taskForm) type += ";";
    XHttpSyncRequest request;
    request.method = "PUT";
    request.url = url;
    XHttpBase::OnHttpWebUrlBySSL(url, request);
    request.timeoutMs = timeoutMs;
    request.keepAlive = !taskForm;
    request.headers.push_back("Content-Type: " + type);
    // The digest is taken over the same bytes that are sent.
    if (taskForm) request.headers.push_back("Content-MD5: " + XMd5::md5FromBytes(*body));
    request.body = &*body;
    sink.ExpectWhole(static_cast<uint64_t>(std::max<int32_t>(0, XFileUtil::XFILE_READ_BYTES_LIMIT.load())));
    if (rate) rate(true, 0, static_cast<int64_t>(body->size()), 0.0f);
    r = XHttpSync::Perform(request, sink);
    // The transfer blocks, so rate gets just two reports: the start with the total size and, on
    // success, the full size with 1.0.
    if (r.ok && rate) rate(false, body->size(), 0, 1.0f);
    if (!r.ok) failure = r.message;
  }
  if (!failure.empty()) {
    retResult = xlog_detail::Concat("AWS REST UploadFile error | ", failure, " | ", timeoutMs, " | ", url);
    // The status is added only when a server answered with 400 or above; an unreadable file has no
    // response to name.
    if (r.hasResponse && r.status >= 400) retResult += " | StatusCode_" + r.HttpStatusName();
    retWeb = -1;
    return false;
  }
  // retResult carries the response body on success and the error text on failure, so the return
  // value must be checked before it is used.
  retResult.assign(sink.Bytes().begin(), sink.Bytes().end());
  retWeb = 0;
  return true;
}

}  // namespace

void XHttpWWW::StartAWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                           const std::optional<std::string>& tips, int32_t retryMax,
                                           XHttpDelegate::OnHttpUploadFile onHttpUploadFile,
                                           XHttpDelegate::OnHttpUpRate onHttpUpRate) {
  // A limit below 2 becomes 1, which still means one request but makes RetryGate log the final
  // failure as an error, as it would not for 0.
  const int32_t m = retryMax < 2 ? 1 : retryMax;
  // The timeout is worked out from the file's size once, here, and reused by every retry.
  StartWebCoroutine(CoAWS_REST_UploadFile(shared_from_this(), url, filePath, tips.value_or(""),
                                          UploadTimeoutOf(filePath), m, std::move(onHttpUploadFile),
                                          std::move(onHttpUpRate), {}));
}

engine::Task XHttpWWW::CoAWS_REST_UploadFile(Self self, std::string url, std::string filePath,
                                             std::string tips, int32_t timeout, int32_t m,
                                             XHttpDelegate::OnHttpUploadFile cb,
                                             XHttpDelegate::OnHttpUpRate rate, Attempt at) {
  co_await engine::NextFrame{};
  if (auto msg = RetryGate("Co AWS_REST_UploadFile ", url, 0, timeout, tips, at, m)) {
    if (cb) cb(url, -1, *msg, std::nullopt);
    co_return;
  }
  int32_t webRet = -1;
  std::string result;
  // This kind sends from inside the step, blocking the main thread for the transfer.
  if (RestPut(url, filePath, timeout, true, nullptr, webRet, result)) {
    if (cb) cb(url, 0, result, ContentTypeOfFile(FileNameOf(filePath)) + ";");
    co_return;
  }
  if (const float delay = self->HttpRetryDelayTime; delay > 0) co_await engine::WaitSeconds{delay};
  // result holds the error text of RestPut at this point; RetryGate logs it when the next attempt
  // begins.
  StartWebCoroutine(CoAWS_REST_UploadFile(self, url, filePath, tips, timeout, m, std::move(cb),
                                          std::move(rate), {at.retryCnt + 1, -1, result}));
}

bool XHttpWWW::AWS_REST_UploadFile(const std::string& url, const std::string& filePath, int32_t timeout,
                                   int32_t& retWeb, std::string& retResult,
                                   const XHttpDelegate::OnHttpUpRate& onHttpUpRate) {
  // Passing false selects the variant with keep-alive, a plain content type and no digest header.
  return RestPut(url, filePath, timeout, false, onHttpUpRate, retWeb, retResult);
}

// Runs the tries on the calling thread and calls onHttpUploadFile once, after they are over, with
// 0 or -1. The timeout is computed once for all tries.
bool XHttpWWW::DoAWS_REST_TryUploadFile(const std::string& url, const std::string& filePath,
                                        const std::optional<std::string>& tips, int32_t retryMax,
                                        const XHttpDelegate::OnHttpUploadFile& onHttpUploadFile,
                                        const XHttpDelegate::OnHttpUpRate& onHttpUpRate,
                                        const XHttpDelegate::OnHttpRetry& onHttpRetry) {
  const int32_t timeout = UploadTimeoutOf(filePath);
  std::string answer;
  std::string msg;
  const bool ok = BlockingTries(
      "REST SyncUpFile ", url, 0, timeout, tips.value_or(""), retryMax,
      [&](std::string& failure) {
        int32_t webRet = -1;
        const bool done = AWS_REST_UploadFile(url, filePath, timeout, webRet, failure, onHttpUpRate);
        // The upload writes its response into the same out parameter as its errors, so on success
        // the text is kept apart as answer.
        if (done) answer = failure;
        return done;
      },
      msg, onHttpRetry ? [&](const std::string& m) { return onHttpRetry(-1, m); } : std::function<bool(const std::string&)>());
  if (ok) {
    if (onHttpUploadFile) onHttpUploadFile(url, 0, answer, answer);
    return true;
  }
  if (onHttpUploadFile) onHttpUploadFile(url, -1, msg, std::nullopt);
  return false;
}
