/*
 * Runs HTTP requests over libcurl in two ways that share one set of options and one body sink.
 * XWebRequest hands its handle to the web manager's XCurlMulti, and isDone() drives it: the first
 * poll of a frame moves all transfers and gives finished ones to Finish. XHttpSync::Perform blocks
 * its thread on a handle kept per thread, after taking a slot for the host. In both, a status line
 * resets the sink, body data feeds it, and the sink judges whether the asked bytes arrived. What
 * the sink expects must therefore be set before the request starts.
 */
#include "net/XHttpCurl.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/Time.h"
#include "foundation/XFileUtil.h"
#include "net/XHttpBase.h"
#include "net/XWebManager.h"

namespace {

constexpr size_t kPiece = 4096;
constexpr size_t kErrorBodyMax = 65536;  // kept of an error answer's body

void GlobalInit() {
  static std::once_flag once;
  // Requests start on several threads, and libcurl's global set-up must not run twice at the same
  // time. The other callers wait here until the first has finished it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IEquals(std::string_view a, std::string_view b) {
  // The size test comes first because this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Returns a view into the same buffer, valid only as long as that buffer. The line end is stripped
// at the back, since header lines arrive with it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Header lines: the status line of each answer (100 Continue and redirects included) restarts the sink.
size_t OnHeaderLine(char* buffer, size_t size, size_t count, void* user) {
  auto* sink = static_cast<XHttpBodySink*>(user);
  // libcurl passes one whole header line per call without a terminating zero, so the length must
  // come from the arguments.
  std::string_view line(buffer, size * count);
  if (line.starts_with("HTTP/")) {
    const size_t sp = line.find(' ');
    long status = 0;
    // For "HTTP/1.1 206 Partial Content" the number starts after the first space and parsing stops
    // at the next one, giving 206. A line without a number leaves 0, which the sink treats as an
    // error answer.
    if (sp != std::string_view::npos) {
      auto rest = line.substr(sp + 1);
      std::from_chars(rest.data(), rest.data() + rest.size(), status);
    }
    sink->OnStatus(status);
  } else if (line == "\r\n" || line == "\n") {
    // The blank line closes a header block. The hook runs for 2xx answers only, so an interim 100
    // or a redirect does not trigger it.
    if (sink->Status() >= 200 && sink->Status() < 300 && sink->onHeadersEnd) sink->onHeadersEnd();
  } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
    sink->OnHeader(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  // Returning any other count would make libcurl fail the transfer.
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<XHttpBodySink*>(user);
  const size_t n = size * count;
  // Taking 0 of a non-empty piece makes libcurl stop with CURLE_WRITE_ERROR. The sink refuses both
  // on failure and once its range is full, so the code that ends the request must ask it which of
  // the two happened.
  return sink->OnData(reinterpret_cast<const uint8_t*>(data), n) ? n : 0;
}

using UploadSource = XHttpUploadSource;

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  auto* src = static_cast<UploadSource*>(user);
  if (!src->body) return 0;
  // Continues at pos, so a 10000-byte body read into 4096-byte buffers goes out as 4096, 4096 and
  // 1808, and then 0 marks its end.
  const size_t n = std::min(size * count, src->body->size() - src->pos);
  if (n) std::memcpy(buffer, src->body->data() + src->pos, n);
  src->pos += n;
  return n;
}

// libcurl copies the strings but not the list itself: the caller keeps the list until the transfer
// is over and then frees it.
curl_slist* BuildHeaders(const std::vector<std::string>& headers) {
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  return list;
}

// The body is borrowed, not copied, so both it and src must stay alive until the transfer ends.
void SetMethodAndBody(CURL* easy, const std::string& method, const XBytes* body, UploadSource* src) {
  src->body = body;
  src->pos = 0;
  // Set even without a body, because libcurl's default reader would take the upload from standard
  // input.
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, &OnRead);
  curl_easy_setopt(easy, CURLOPT_READDATA, src);
  const curl_off_t size = body ? static_cast<curl_off_t>(body->size()) : 0;
  if (method == "PUT") {
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    // Giving the size beforehand lets the request carry a Content-Length.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, size);
  } else if (method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
  } else if (method == "HEAD") {
    // NOBODY, rather than just the verb, tells libcurl not to wait for a body after the headers.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
}

// Most connections per server of the blocking client, process-wide.
class HostSlots {
 public:
  void SetLimit(int32_t limit) {
    {
      std::lock_guard lock(mMutex);
      // A limit below 1 would leave each Acquire waiting for ever. Lowering the limit takes no
      // slot back; new requests wait until enough are released.
      mLimit = std::max(1, limit);
    }
    mFree.notify_all();
  }
  int32_t Limit() {
    std::lock_guard lock(mMutex);
    return mLimit;
  }
  void Acquire(const std::string& host) {
    std::unique_lock lock(mMutex);
    // Looking the host up creates its entry at 0, so a new host passes at once. With a limit of 2,
    // a third request to the same host sleeps here while other hosts go on.
    mFree.wait(lock, [&] { return mUsed[host] < mLimit; });
    ++mUsed[host];
  }
  void Release(const std::string& host) {
    {
      std::lock_guard lock(mMutex);
      // The entry goes with its last user, so the map does not grow with every host ever
      // contacted.
      if (--mUsed[host] <= 0) mUsed.erase(host);
    }
    // Waiters for different hosts share one condition variable; waking just one might pick a
    // thread whose host is still full.
    mFree.notify_all();
  }

 private:
  std::mutex mMutex;
  std::condition_variable mFree;
  std::map<std::string, int32_t> mUsed;
  int32_t mLimit = 16;
};

HostSlots& Slots() {
  static HostSlots slots;
  return slots;
}

std::string HostKey(const std::string& url) {
  std::string key;
  if (CURLU* u = curl_url()) {
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
      char* host = nullptr;
      char* port = nullptr;
      if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) key = host;
      if (curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        key += std::string(":") + port;
      // The parts are allocated by libcurl and were copied into the key above; freeing a null one
      // does nothing.
      curl_free(host);
      curl_free(port);
    }
    curl_url_cleanup(u);
  }
  return key;
}

// Ties a handle to its thread: when the thread ends, the destructor closes it together with its
// cached connections.
struct ThreadEasy {
  CURL* easy = nullptr;
  ~ThreadEasy() {
    if (easy) curl_easy_cleanup(easy);
  }
};

}  // namespace

void XHttpSetConnectionLimit(int32_t limit) { Slots().SetLimit(limit); }
int32_t XHttpConnectionLimit() { return Slots().Limit(); }

void XHttpApplyCommonOptions(CURL* easy, std::string_view url) {
  // Without this libcurl may use signals for time-outs, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A request made over https never goes on in plain text: it follows https redirects only.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, XHttpBase::IsUrlHttps(url) ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  // A sixth redirect ends the request with an error, which also breaks redirect loops.
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // TLS 1.2 is the floor whatever the scripts ask for; peer and host name are always verified.
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  const auto ca = XHttpBase::HttpCaBundlePath.Get();
  // libcurl copies the path, so the local string may go out of scope.
  if (!ca.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
}

std::string XHttpStatusName(long status) {
  static const std::map<long, const char*> names = {{100, "Continue"},
                                                    {200, "OK"},
                                                    {201, "Created"},
                                                    {204, "NoContent"},
                                                    {206, "PartialContent"},
                                                    {301, "MovedPermanently"},
                                                    {302, "Found"},
                                                    {304, "NotModified"},
                                                    {400, "BadRequest"},
                                                    {401, "Unauthorized"},
                                                    {403, "Forbidden"},
                                                    {404, "NotFound"},
                                                    {405, "MethodNotAllowed"},
                                                    {408, "RequestTimeout"},
                                                    {409, "Conflict"},
                                                    {411, "LengthRequired"},
                                                    {413, "RequestEntityTooLarge"},
                                                    {416, "RequestedRangeNotSatisfiable"},
                                                    {500, "InternalServerError"},
                                                    {501, "NotImplemented"},
                                                    {502, "BadGateway"},
                                                    {503, "ServiceUnavailable"},
                                                    {504, "GatewayTimeout"}};
  auto it = names.find(status);
  // A code outside the table is shown as its number, so 418 gives "418".
  return it != names.end() ? it->second : std::to_string(status);
}

// ---- XHttpBodySink ----

void XHttpBodySink::ExpectWhole(uint64_t maxBytes) {
  mRanged = false;
  mMax = maxBytes;
}

// Offset 100 with length 50 stands for bytes 100 to 149. This sets only what is checked: the Range
// header itself has to be among the request's headers.
void XHttpBodySink::ExpectRange(int64_t offset, int64_t length) {
  mRanged = true;
  mOffset = offset;
  mLength = length;
}

// Each answer starts over, so the body and Content-Range of a redirect cannot mix with those of
// the final answer.
void XHttpBodySink::OnStatus(long status) {
  mStatus = status;
  mContentRange.clear();
  mRangeChecked = false;
  mSkip = 0;
  mBytes.clear();
}

void XHttpBodySink::OnHeader(std::string_view name, std::string_view value) {
  if (IEquals(name, "Content-Range")) mContentRange = value;
}

bool XHttpBodySink::Append(const uint8_t* data, size_t size) {
  // Pieces of at most 4096 bytes, each reported.
  while (size > 0) {
    const size_t n = std::min(size, kPiece);
    mBytes.insert(mBytes.end(), data, data + n);
    if (onPiece) onPiece(n);
    data += n;
    size -= n;
  }
  return true;
}

bool XHttpBodySink::OnData(const uint8_t* data, size_t size) {
  // The range was already full when this piece came, so it is refused and the transfer stops.
  if (!Failed() && mComplete) {
    mOverran = true;
    return false;
  }
  if (mStatus < 200 || mStatus >= 300) {
    // An error answer: keep the head of its body for the error text, drop the rest.
    const size_t room = kErrorBodyMax > mBytes.size() ? kErrorBodyMax - mBytes.size() : 0;
    mBytes.insert(mBytes.end(), data, data + std::min(room, size));
    // The piece counts as taken even when dropped, so the transfer ends normally and the status,
    // not a write error, is reported.
    return true;
  }
  if (!mRanged) {
    // Tested before storing, so exactly mMax bytes still fit: with a limit of 100 and 90 held, a
    // piece of 10 passes and one of 11 fails.
    if (mBytes.size() + size > mMax) {
      mFailure = "body longer than " + std::to_string(mMax) + " bytes";
      return false;
    }
    return Append(data, size);
  }
  // Checked once per answer, at its first body bytes, when the headers are complete.
  if (!mRangeChecked) {
    mRangeChecked = true;
    if (mStatus == 206) {
      // "bytes first-last/total": the first byte must be the asked one, the last at least the asked last.
      int64_t first = -1;
      int64_t last = -1;
      std::string_view cr = mContentRange;
      if (cr.starts_with("bytes ")) {
        cr.remove_prefix(6);
        auto r1 = std::from_chars(cr.data(), cr.data() + cr.size(), first);
        if (r1.ec == std::errc{} && r1.ptr < cr.data() + cr.size() && *r1.ptr == '-')
          std::from_chars(r1.ptr + 1, cr.data() + cr.size(), last);
      }
      // For offset 100 and length 50, "bytes 100-149/900" passes, while a start of 0 or an end of
      // 120 fails. A missing or malformed header leaves -1 in both and fails too.
      if (first != mOffset || last < mOffset + mLength - 1) {
        mFailure = "range answer does not match | asked bytes=" + std::to_string(mOffset) + "-" +
                   std::to_string(mOffset + mLength - 1) + " | Content-Range " + mContentRange;
        return false;
      }
    } else if (mStatus == 200) {
      // A 200 means the server ignored the range and sends the file from its start, so the bytes
      // before the offset are thrown away.
      mSkip = static_cast<uint64_t>(std::max<int64_t>(mOffset, 0));
    }
  }
  if (mSkip > 0) {
    // The skip can span pieces: with 5000 to skip, a 4096-byte piece is dropped whole and 904 are
    // left for the next.
    const size_t drop = static_cast<size_t>(std::min<uint64_t>(mSkip, size));
    mSkip -= drop;
    data += drop;
    size -= drop;
  }
  // No more than mLength bytes are ever stored in range mode, so this cannot wrap below zero. With
  // length 50 and 30 held, a piece of 40 gives 20 bytes; the other 20 end the transfer.
  const uint64_t want = static_cast<uint64_t>(mLength) - mBytes.size();
  const size_t take = static_cast<size_t>(std::min<uint64_t>(want, size));
  Append(data, take);
  if (mBytes.size() >= static_cast<uint64_t>(mLength)) {
    mComplete = true;
    if (take < size) {
      mOverran = true;
      return false;  // the asked bytes are all here: the rest is not read
    }
  }
  return true;
}

// To be called once the transfer is over: only then does a range with too few bytes count as a
// failure. Error answers pass, since their status is judged by the caller.
bool XHttpBodySink::Finish() {
  if (Failed()) return false;
  if (mRanged && mStatus >= 200 && mStatus < 300 && mBytes.size() < static_cast<uint64_t>(mLength)) {
    mFailure = "short body | " + std::to_string(mBytes.size()) + " of " + std::to_string(mLength) + " bytes";
    return false;
  }
  return true;
}

// ---- XWebRequest ----

const char* XWebRequest::ResultName(Result r) {
  switch (r) {
    case Result::InProgress:
      return "InProgress";
    case Result::Success:
      return "Success";
    case Result::ConnectionError:
      return "ConnectionError";
    case Result::ProtocolError:
      return "ProtocolError";
    case Result::DataProcessingError:
      return "DataProcessingError";
  }
  return "InProgress";
}

XWebRequest::XWebRequest() {
  GlobalInit();
  // Clamped at 0 before the cast, because a negative limit would turn into a huge unsigned one.
  sink.ExpectWhole(static_cast<uint64_t>(std::max<int32_t>(0, XFileUtil::XFILE_READ_BYTES_LIMIT.load())));
}

// XCurlMulti holds a plain pointer to the request, so it must be taken out before the memory goes.
XWebRequest::~XWebRequest() { Abort(); }

void XWebRequest::End(Result r, std::string error) {
  mResult = r;
  mError = std::move(error);
}

// Works once per object; later calls do nothing. A failure to start is stored as a
// ConnectionError, so callers find it through isDone() and result() like any other.
void XWebRequest::SendWebRequest() {
  if (mSent) return;
  mSent = true;
  auto* manager = XWebManager::Instance();
  if (!manager || !manager->Multi()) {
    End(Result::ConnectionError, "no web manager");
    return;
  }
  mMulti = manager->Multi();
  mEasy = curl_easy_init();
  if (!mEasy) {
    End(Result::ConnectionError, "request not made");
    return;
  }
  XHttpApplyCommonOptions(mEasy, url);
  curl_easy_setopt(mEasy, CURLOPT_URL, url.c_str());
  // libcurl writes into this buffer and into the sink during later polls, so the request must stay
  // at the same address until it is finished or aborted.
  curl_easy_setopt(mEasy, CURLOPT_ERRORBUFFER, mErrorBuffer);
  curl_easy_setopt(mEasy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
  curl_easy_setopt(mEasy, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(mEasy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(mEasy, CURLOPT_WRITEDATA, &sink);
  // Seconds to milliseconds, for the whole transfer. Zero or less leaves libcurl's default, which
  // has no total limit.
  if (timeout > 0) curl_easy_setopt(mEasy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout) * 1000L);
  std::vector<std::string> all = headers;
  // The form without a value removes the Expect header that libcurl might add by itself, so the
  // body is sent without waiting for a 100 answer.
  if (hasUploadData) all.push_back(useHttpContinue ? "Expect: 100-continue" : "Expect:");
  mHeaderList = BuildHeaders(all);
  curl_easy_setopt(mEasy, CURLOPT_HTTPHEADER, mHeaderList);
  SetMethodAndBody(mEasy, method, hasUploadData ? &uploadData : nullptr, &mUpload);
  if (!mMulti->Add(this)) End(Result::ConnectionError, "request not added");
}

bool XWebRequest::isDone() {
  // Asking is what does the work: one call moves every request of the multi handle, and a request
  // nobody polls advances only through the others.
  if (mResult == Result::InProgress && mMulti) mMulti->Poll();
  return mResult != Result::InProgress;
}

void XWebRequest::Finish(CURLcode code) {
  curl_easy_getinfo(mEasy, CURLINFO_RESPONSE_CODE, &mResponseCode);
  // A write error with a complete range is the sink's deliberate stop and counts as success.
  const bool transferred = code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.Complete());
  if (!transferred) {
    std::string text =
        sink.Failed() ? sink.Failure() : (mErrorBuffer[0] ? mErrorBuffer : curl_easy_strerror(code));
    End(Result::ConnectionError, std::move(text));
  } else if (mResponseCode >= 400) {
    // Gives texts such as "HTTP/1.1 404 NotFound"; the version part is fixed and not taken from
    // the answer.
    End(Result::ProtocolError,
        "HTTP/1.1 " + std::to_string(mResponseCode) + " " + XHttpStatusName(mResponseCode));
  } else if (!sink.Finish()) {
    End(Result::ConnectionError, sink.Failure());
  } else {
    End(Result::Success, "");
  }
}

// Can be called at any time and more than once: pointers are cleared as they are freed, and the
// result of a finished request is kept.
void XWebRequest::Abort() {
  if (mEasy) {
    // A handle must leave the multi handle before it is cleaned up.
    if (mMulti) mMulti->Remove(this);
    curl_easy_cleanup(mEasy);
    mEasy = nullptr;
  }
  if (mHeaderList) curl_slist_free_all(mHeaderList);
  mHeaderList = nullptr;
  if (mResult == Result::InProgress && mSent) End(Result::ConnectionError, "Request aborted");
}

uint64_t XWebRequest::downloadedBytes() const { return sink.Received(); }

uint64_t XWebRequest::uploadedBytes() const {
  curl_off_t n = 0;
  if (mEasy) curl_easy_getinfo(mEasy, CURLINFO_SIZE_UPLOAD_T, &n);
  // The counter is lost with the handle, so after a success the whole body counts as sent.
  if (!mEasy && mResult == Result::Success) return uploadData.size();
  return static_cast<uint64_t>(n);
}

float XWebRequest::downloadProgress() const {
  // An ended request reports 1 even if it failed; result() tells the difference.
  if (mResult != Result::InProgress) return 1.0f;
  curl_off_t total = 0;
  if (mEasy) curl_easy_getinfo(mEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  // Without a Content-Length the total is not positive, and progress stays at 0 until the end.
  return total > 0 ? std::min(1.0f, static_cast<float>(sink.Received()) / static_cast<float>(total)) : 0.0f;
}

float XWebRequest::uploadProgress() const {
  if (mResult != Result::InProgress) return 1.0f;
  if (uploadData.empty()) return 0.0f;
  return std::min(1.0f, static_cast<float>(uploadedBytes()) / static_cast<float>(uploadData.size()));
}

// ---- XCurlMulti ----

XCurlMulti::XCurlMulti() {
  GlobalInit();
  mMulti = curl_multi_init();
}

XCurlMulti::~XCurlMulti() {
  // Only detaches the handles; each request still owns its own and cleans it up.
  for (auto& [easy, request] : mRequests) curl_multi_remove_handle(mMulti, easy);
  if (mMulti) curl_multi_cleanup(mMulti);
}

bool XCurlMulti::Add(XWebRequest* request) {
  if (!mMulti || curl_multi_add_handle(mMulti, request->mEasy) != CURLM_OK) return false;
  // libcurl reports a finished transfer by its handle alone, so this map leads back to the
  // request. It does not own it.
  mRequests[request->mEasy] = request;
  return true;
}

void XCurlMulti::Remove(XWebRequest* request) {
  // A finished request has already left the map, so its handle is not removed a second time.
  if (mRequests.erase(request->mEasy)) curl_multi_remove_handle(mMulti, request->mEasy);
}

void XCurlMulti::Poll() {
  const int frame = engine::Time::frameCount();
  // If 20 tasks ask in one frame, the first call does the work and the other 19 return here. A
  // request added after that poll first moves in the next frame.
  if (frame == mPolledFrame || mRequests.empty()) return;
  mPolledFrame = frame;
  int running = 0;
  curl_multi_perform(mMulti, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(mMulti, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = mRequests.find(msg->easy_handle);
    if (it == mRequests.end()) continue;
    XWebRequest* request = it->second;
    // Read before the handle is removed, because the message does not outlive
    // curl_multi_remove_handle.
    const CURLcode code = msg->data.result;
    mRequests.erase(it);
    curl_multi_remove_handle(mMulti, msg->easy_handle);
    // Called last, when the request is out of both the map and the multi handle, so a later Abort
    // only has to clean up.
    request->Finish(code);
  }
}

// ---- XHttpSync ----

std::string XHttpSyncResult::StatusName() const {
  // A server's error answer takes priority over the libcurl code, which may also be set when the
  // body was cut off.
  if (hasResponse && status >= 400) return "ProtocolError";
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return "Timeout";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "NameResolutionFailure";
    case CURLE_COULDNT_CONNECT:
      return "ConnectFailure";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return "TrustFailure";
    case CURLE_SSL_CONNECT_ERROR:
      return "SecureChannelFailure";
    case CURLE_SEND_ERROR:
      return "SendFailure";
    case CURLE_GOT_NOTHING:
      return "ConnectionClosed";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return "ReceiveFailure";
    default:
      return "UnknownError";
  }
}

std::string XHttpSyncResult::HttpStatusName() const { return XHttpStatusName(status); }

namespace {
struct XferContext {
  const XHttpSyncRequest* request = nullptr;
  XHttpBodySink* sink = nullptr;
};

// One flag per thread, so stopping one worker leaves the others running. The pointer is borrowed:
// the flag must live until it is replaced or cleared on that thread.
thread_local const std::atomic<int32_t>* tAbortFlag = nullptr;

bool AbortAsked() { return tAbortFlag && tAbortFlag->load() != 0; }

int OnXfer(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
  // A non-zero return makes libcurl abort the transfer. libcurl also calls this while no data
  // flows, so a stalled request notices the flag.
  if (AbortAsked()) return 1;
  auto* ctx = static_cast<XferContext*>(user);
  // The total is 0 when there is nothing to upload, and such calls are not reported.
  if (ctx->request->onUpload && ultotal > 0) ctx->request->onUpload(ulnow, ultotal);
  return 0;
}

size_t OnSyncBody(char* data, size_t size, size_t count, void* user) {
  auto* ctx = static_cast<XferContext*>(user);
  const size_t n = size * count;
  return ctx->sink->OnData(reinterpret_cast<const uint8_t*>(data), n) ? n : 0;
}
}  // namespace

void XHttpSetThreadAbortFlag(const std::atomic<int32_t>* flag) { tAbortFlag = flag; }

XHttpSyncResult XHttpSync::Perform(const XHttpSyncRequest& request, XHttpBodySink& sink) {
  GlobalInit();
  // An easy handle may serve only one thread at a time; one per thread needs no lock and lets
  // successive requests reuse connections.
  static thread_local ThreadEasy tEasy;
  XHttpSyncResult out;
  if (AbortAsked()) {
    out.message = "request aborted";
    return out;
  }
  if (!tEasy.easy) tEasy.easy = curl_easy_init();
  CURL* easy = tEasy.easy;
  if (!easy) {
    out.message = "request not made";
    return out;
  }
  // A reset keeps the handle's open connections, its name cache and its TLS sessions.
  curl_easy_reset(easy);
  // Has to follow the reset, which puts every option back to libcurl's defaults.
  XHttpApplyCommonOptions(easy, request.url);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  XferContext ctx{&request, &sink};
  if (request.onHeaders) sink.onHeadersEnd = request.onHeaders;
  UploadSource src;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnSyncBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ctx);
  // libcurl leaves progress calls off by default, so they are turned on only when someone listens
  // or the thread can be aborted.
  if (request.onUpload || tAbortFlag) {
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnXfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &ctx);
  }
  if (request.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                   request.httpVersion == XHttpVersion::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  std::vector<std::string> headers = request.headers;
  headers.push_back(request.keepAlive ? "Connection: keep-alive" : "Connection: close");
  if (request.body) headers.push_back("Expect:");  // the body follows at once
  // The header only informs the server; this option closes the connection on our side after the
  // transfer.
  if (!request.keepAlive) curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_slist* list = BuildHeaders(headers);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  SetMethodAndBody(easy, request.headOnly ? std::string("HEAD") : request.method, request.body, &src);

  const std::string host = HostKey(request.url);
  // May block until another request to the host ends. The request's time limit runs inside
  // curl_easy_perform, so waiting here comes on top of it.
  Slots().Acquire(host);
  const CURLcode code = curl_easy_perform(easy);
  Slots().Release(host);

  curl_slist_free_all(list);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.status);
  // Stays at -1 when the server named no length.
  curl_off_t length = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  out.contentLength = length;
  out.code = code;
  out.hasResponse = out.status >= 400;  // an error that carries the server's answer
  const bool transferred = code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.Complete());
  // Three kinds of failure follow. A transport error and a status of 400 or more set httpLevel; a
  // body the sink refused or found short leaves it false and gives the sink's own text. A range
  // mismatch, for instance, is not transferred but Failed(), so it falls through to the last test.
  if (!transferred && !sink.Failed()) {
    out.httpLevel = true;
    out.message = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  } else if (transferred && out.status >= 400) {
    out.httpLevel = true;
    out.message = "The remote server returned an error: (" + std::to_string(out.status) + ") " +
                  XHttpStatusName(out.status) + ".";
  } else if (!sink.Finish()) {
    out.message = sink.Failure();
  } else {
    out.ok = true;
  }
  // The handle stays with the thread; drop the pointers to this call's locals.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  return out;
}
