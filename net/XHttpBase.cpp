/*
 * Holds the process-wide HTTP settings and the helpers built on them: time-outs by size, the
 * blocking retry loop, time-stamped addresses, whole-file loads and the saving of fetched
 * fragments. A load first sorts its address: http(s) becomes a request, blocking through XHttpSync
 * or polled once a frame through XWebRequest, and the rest is read by ReadLocal on the calling
 * thread. Both loaders answer alike, with 0, the text and the bytes, or with -1, the error text
 * and no bytes. Settings are read at the moment of use, so a change reaches the next call and not
 * one already running.
 */
#include "net/XHttpBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/XAppFile.h"
#include "core/XEngineVarient.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XTime.h"
#include "net/XHttpCurl.h"
#include "net/XWebManager.h"
#include "platform/qvlib/QVlib.h"

std::atomic<int32_t> XHttpBase::SSL_SecurityProtocol{3072};
std::atomic<XHttpVersion> XHttpBase::SSL_ProtocolVersion{XHttpVersion::Http10};
std::atomic<int32_t> XHttpBase::WWWDownFileTimeout{600};
XLogText XHttpBase::HttpFixTimestampField{"ots="};
std::atomic<bool> XHttpBase::HttpUseContinue{true};
std::atomic<bool> XHttpBase::DownHttpContinue{true};
std::atomic<int32_t> XHttpBase::DownKBPerSec{50};
std::atomic<int32_t> XHttpBase::DownTimeoutMin{10};
std::atomic<int32_t> XHttpBase::DownThreadFrameMs{500};
XLogText XHttpBase::HttpCaBundlePath{""};

engine::Coroutine XHttpBase::StartWebCoroutine(engine::Task routine) {
  auto* manager = XWebManager::Instance();
  if (!manager) return {};
  return manager->StartCoroutine(std::move(routine));
}

void XHttpBase::SetDefaultConnectionLimit(int32_t connectionLimit) {
  XHttpSetConnectionLimit(connectionLimit);
}
int32_t XHttpBase::GetDefaultConnectionLimit() { return XHttpConnectionLimit(); }

void XHttpBase::SetSSL_SecurityProtocol(int32_t type) {
  // Kept as asked for the scripts to read back; the clients never allow less than TLS 1.2.
  SSL_SecurityProtocol = type;
}

// 11 selects HTTP/1.1; every other value falls back to HTTP/1.0.
void XHttpBase::SetSSL_HttpProtocol(int32_t type) {
  SSL_ProtocolVersion = type == 11 ? XHttpVersion::Http11 : XHttpVersion::Http10;
}

bool XHttpBase::IsUrlHttps(std::string_view url) {
  constexpr std::string_view kHttps = "https";
  if (url.size() < kHttps.size()) return false;
  // Compares without regard to case, since a scheme may be written "HTTPS". The cast to unsigned
  // char keeps std::tolower defined for bytes above 127.
  for (size_t i = 0; i < kHttps.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kHttps[i]) return false;
  return true;
}

bool XHttpBase::IsWebRequestError(const XWebRequest& request) {
  return request.result() == XWebRequest::Result::ConnectionError ||
         request.result() == XWebRequest::Result::ProtocolError;
}

std::string XHttpBase::FormatWebRequestError(const XWebRequest& request) {
  return xlog_detail::Concat(XWebRequest::ResultName(request.result()), " | ", request.error(), " | ",
                             request.responseCode());
}

void XHttpBase::OnMotorWebUrlBySSL(std::string_view url, XWebRequest& request) {
  if (IsUrlHttps(url)) request.certificateHandler = std::make_shared<const XHttpCertHandler>();
}

void XHttpBase::OnHttpWebUrlBySSL(std::string_view url, XHttpSyncRequest& request) {
  if (IsUrlHttps(url)) request.httpVersion = SSL_ProtocolVersion.load();
}

// A started KiB counts as a whole one: 1024 bytes give 1 and 1025 bytes give 2.
int32_t XHttpBase::KiBRoundedUp(int64_t length) {
  return static_cast<int32_t>(std::ceil(static_cast<float>(length) * (1.0f / 1024.0f)));
}

// A time-out of 1 or more is taken as given, a smaller one is derived from the size, and both are
// raised to DownTimeoutMin. With the defaults (50 KiB per second, minimum 10), 10 MiB is 10240
// KiB, 204.8 seconds, so 205; 100 KiB would need 2 seconds and gets 10.
int32_t XHttpBase::CalcHttpTimeoutByBytes(int32_t timeout, int64_t length) {
  if (timeout < 1) {
    const int32_t rate = DownKBPerSec.load();
    const float kib = static_cast<float>(KiBRoundedUp(length));
    // A rate of zero or less would divide badly, so it yields 0 and the minimum below decides.
    timeout = rate > 0 ? static_cast<int32_t>(std::ceil(kib / static_cast<float>(rate))) : 0;
  }
  return std::max(timeout, DownTimeoutMin.load());
}

bool XHttpBase::BlockingTries(const char* prefix, std::string_view url, int64_t length, int32_t timeout,
                              std::string_view tips, int32_t m, const Attempt& attempt, std::string& message,
                              const std::function<bool(const std::string& message)>& goOn) {
  const int32_t count = AttemptCount(m);
  for (int32_t i = 0; i < count; ++i) {
    std::string failure;
    if (attempt(failure)) return true;
    message = FormatHttpRetryMsg(url, length, timeout, tips, failure, i + 1, m);
    // With m = 3 the failures at i = 0 and 1 are warnings and the one at i = 2 is an error. With m
    // = 0 there is a single try, and max(0, -1) = 0 makes its failure an error too.
    if (i == std::max(0, m - 1))
      XLog::LogError(prefix, message);
    else
      XLog::LogWarning(prefix, message);
    // The callback is asked after the last failure as well, where its answer no longer changes
    // anything.
    if (goOn && !goOn(message)) break;
  }
  return false;
}

std::string XHttpBase::FormatHttpRetryMsg(std::string_view url, int64_t length, int32_t timeout,
                                          std::string_view tips, std::string_view result, int32_t retryIndex,
                                          int32_t retryMax) {
  // Without retries the counter reads 0/0 rather than 1/0.
  if (retryMax < 1) retryIndex = retryMax = 0;
  return xlog_detail::Concat(tips, " | ", result, " | cs_retry_", retryIndex, "/", retryMax, " | size_",
                             KiBRoundedUp(length), "k | timeout_", timeout, " | ", url);
}

std::string XHttpBase::FixUrlTimestamp(const std::string& url) {
  const auto field = HttpFixTimestampField.Snapshot();
  if (url.find(*field) != std::string::npos) return url;
  return xlog_detail::Concat(url, url.find('?') == std::string::npos ? "?" : "&", *field,
                             XTime::GetTimestamp());
}

namespace {

// A local file or packaged asset read on the calling thread: the bytes, or the error text.
bool ReadLocal(const std::string& url, XBytes& bytes, std::string& error) {
  std::string path = url;
  if (path.rfind(XEngineConst::XAndroidApkKeyHead, 0) == 0) {
    const size_t at = path.find("/assets/");
    // The native reader is given the path from "assets/" on, without the leading slash:
    // "<package>/assets/a/b.txt" becomes "assets/a/b.txt". A path without that folder is passed
    // whole.
    const std::string asset = at == std::string::npos ? path : path.substr(at + 1);
    void* ptr = nullptr;
    int32_t len = 0;
    const bool ok = qvlib_FileReadAllBytes(asset.c_str(), &ptr, &len) != 0 && len >= 0;
    // The bytes are copied out before the native buffer is freed below, which happens on failure
    // too. An empty asset succeeds and leaves the bytes as they were.
    if (ok && ptr) bytes.assign(static_cast<const uint8_t*>(ptr), static_cast<const uint8_t*>(ptr) + len);
    qvlib_FreePtr(ptr);
    if (!ok) error = "Cannot read packaged file | " + url;
    return ok;
  }
  if (path.rfind("file://", 0) == 0) path = path.substr(7);
  const int64_t size = XFileUtil::GetFileSize(path);
  if (!XFileUtil::FileExists(path) || size < 0) {
    error = "Cannot connect to destination host | " + url;
    return false;
  }
  // The size is checked before the buffer is allocated, so an oversized file costs no memory. Zero
  // or less means no limit here.
  const int64_t limit = XFileUtil::XFILE_READ_BYTES_LIMIT.load();
  if (limit > 0 && size > limit) {
    error = "file too long | " + std::to_string(size) + " | " + url;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.resize(static_cast<size_t>(size));
  // Reading fewer bytes than the measured size sets the stream's fail state, so a file that shrank
  // in between is reported instead of being padded with zeros.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "file read failed | " + url;
    return false;
  }
  return true;
}

}  // namespace

std::optional<XBytes> XHttpBase::LoadBytesFile(const std::string& filePath) {
  return XAppFile::LoadBytesFile(filePath, -1);
}

namespace {

bool IsHttpUrl(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || XHttpBase::IsUrlHttps(url) ||
         (url.size() > 7 && std::tolower(static_cast<unsigned char>(url[0])) == 'h' &&
          std::tolower(static_cast<unsigned char>(url[1])) == 't' && url.find("://") == 4);
}

bool LoadOnce(const std::string& url, XBytes& bytes, std::string& error) {
  if (!IsHttpUrl(url)) return ReadLocal(url, bytes, error);
  XHttpSyncRequest request;
  request.url = url;
  // The setting is in seconds and the request wants milliseconds. Widening to 64 bits first keeps
  // the product from overflowing.
  request.timeoutMs = static_cast<int64_t>(XHttpBase::WWWDownFileTimeout.load()) * 1000;
  XHttpBodySink sink;
  sink.ExpectWhole(static_cast<uint64_t>(std::max<int32_t>(0, XFileUtil::XFILE_READ_BYTES_LIMIT.load())));
  auto r = XHttpSync::Perform(request, sink);
  if (!r.ok) {
    error = r.message;
    return false;
  }
  // Moves the body out of the sink, which is local and not used again.
  bytes = std::move(sink.Bytes());
  return true;
}

}  // namespace

void XHttpBase::WWWLoadFile(const std::string& url, const XHttpDelegate::OnWWWLoadFile& csFunc) {
  XBytes bytes;
  std::string error;
  if (!LoadOnce(url, bytes, error)) {
    XLog::LogError("[WWWLoadFile] ", error);
    if (csFunc) csFunc(url, -1, error, std::nullopt);
    return;
  }
  // An empty file still passes an engaged, empty byte array; only a failure passes none.
  if (csFunc) csFunc(url, 0, std::string(bytes.begin(), bytes.end()), bytes);
}

// The address and callback are taken by value because the coroutine outlives the caller's
// arguments once it suspends.
engine::Task XHttpBase::WWWLoadFileAsync(std::string url, XHttpDelegate::OnWWWLoadFile csFunc) {
  XBytes bytes;
  std::string error;
  bool ok = true;
  if (IsHttpUrl(url)) {
    auto request = std::make_shared<XWebRequest>();
    request->url = url;
    request->timeout = WWWDownFileTimeout.load();
    // A request that cannot start ends at once with an error, so the loop below needs no special
    // case. Otherwise isDone() is also what moves the transfer forward.
    request->SendWebRequest();
    while (!request->isDone()) co_await engine::NextFrame{};
    ok = !IsWebRequestError(*request);
    error = request->error();
    bytes = request->data();
  } else {
    // Local reads do not suspend: the callback runs in the same step in which the task reaches
    // this point.
    ok = ReadLocal(url, bytes, error);
  }
  if (!ok) {
    XLog::LogError("[WWWLoadFileAsync] ", error);
    if (csFunc) csFunc(url, -1, error, std::nullopt);
    co_return;
  }
  if (csFunc) csFunc(url, 0, std::string(bytes.begin(), bytes.end()), bytes);
}

XHttpBase::Fragment XHttpBase::MergeHttpStreamFrag(const std::optional<std::vector<Fragment>>& fragments) {
  if (!fragments || fragments->empty()) return nullptr;
  // A lone fragment is returned itself, not copied, so the result shares its bytes with the
  // caller's list. Several are joined in list order into a new buffer, skipping null ones.
  if (fragments->size() == 1) return fragments->front();
  auto out = std::make_shared<XBytes>();
  size_t total = 0;
  for (const auto& f : *fragments) total += f ? f->size() : 0;
  out->reserve(total);
  for (const auto& f : *fragments)
    if (f) out->insert(out->end(), f->begin(), f->end());
  return out;
}

void XHttpBase::SaveHttpCacheFile(const std::string& cacheFilePath,
                                  const std::optional<std::vector<Fragment>>& fragments, int32_t& writeCnt) {
  if (!fragments || fragments->empty()) return;
  // The first write replaces an older file and later ones append, so the caller must keep writeCnt
  // from call to call and start at 0 for a new file. A failed open leaves the count alone, so the
  // next call still truncates.
  std::ofstream out(cacheFilePath, std::ios::binary | (writeCnt == 0 ? std::ios::trunc : std::ios::app));
  if (!out) {
    XLog::LogError("SaveHttpCacheFile | open failed | ", cacheFilePath);
    return;
  }
  for (const auto& f : *fragments) {
    if (f && !f->empty())
      out.write(reinterpret_cast<const char*>(f->data()), static_cast<std::streamsize>(f->size()));
    if (!out) break;
  }
  ++writeCnt;
  // The stream is closed on every path by its destructor.
}

std::string XHttpBase::UrlToCacheFilePath(std::string_view url) {
  std::string_view last = url;
  if (const size_t slash = url.rfind('/'); slash != std::string_view::npos) last = url.substr(slash + 1);
  if (const size_t dot = last.rfind('.'); dot != std::string_view::npos) last = last.substr(0, dot);
  return XEngineVarient::AppUpdateCachePath().value_or("") + std::string(last) +
         XEngineConst::UpdateCacheFileExt;
}

std::string XHttpBase::ContentTypeOfFile(std::string_view fileName) {
  std::string ext(XFileUtil::FileNameExt(fileName));
  // Lower-cased first, so ".PNG" and ".png" give the same type.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpg";
  if (ext == ".gif") return "image/gif";
  return "application/octet-stream";
}
