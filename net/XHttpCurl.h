#pragma once
// The two HTTP facilities under the loaders, both on libcurl:
//   XWebRequest  asynchronous request on the web manager's multi handle, advanced once per frame
//                by the manager's per-frame poll (main thread only);
//   XHttpSync    blocking request on the calling thread's own easy handle, which keeps its
//                connections open between calls.
// Both verify the peer and its host name, never go below TLS 1.2, speak only http and https, and
// follow a redirect of an https request only to another https address.
// Every body is bounded: by the asked range, by a known length, or by the general read limit.

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/XStream.h"
#include "net/XHttpBase.h"

// Collects a response body under the request's bounds and checks a ranged answer:
// a 206 must carry a Content-Range that starts at the asked offset and covers the asked bytes; a
// 200 (the server ignored Range) is cut to the asked range. Fewer bytes than asked is a failure.
class XHttpBodySink {
 public:
  // Whole body, at most `maxBytes` (a longer body is a failure).
  void ExpectWhole(uint64_t maxBytes);
  // Exactly the inclusive range [offset, offset + length - 1].
  void ExpectRange(int64_t offset, int64_t length);

  void OnStatus(long status);
  void OnHeader(std::string_view name, std::string_view value);
  // Takes a chunk; false stops the transfer (done, or failed: see Failed()).
  bool OnData(const uint8_t* data, size_t size);
  // Checks the end state (short bodies); true when the body is usable.
  bool Finish();
  // Whether the transfer was stopped because the asked bytes were all there.
  bool Complete() const { return mComplete; }
  bool Failed() const { return !mFailure.empty(); }
  const std::string& Failure() const { return mFailure; }
  bool Overran() const { return mOverran; }
  long Status() const { return mStatus; }

  XBytes& Bytes() { return mBytes; }
  uint64_t Received() const { return mBytes.size(); }
  // Called with each appended piece of at most 4096 bytes.
  std::function<void(size_t piece)> onPiece;
  // Called at the end of the headers of a successful (2xx) answer, before any of its body.
  std::function<void()> onHeadersEnd;

 private:
  bool Append(const uint8_t* data, size_t size);
  bool mRanged = false;
  int64_t mOffset = 0;
  int64_t mLength = 0;
  uint64_t mMax = 0;
  long mStatus = 0;
  bool mRangeChecked = false;
  std::string mContentRange;
  uint64_t mSkip = 0;  // bytes of a 200 answer before the asked range
  bool mComplete = false;
  bool mOverran = false;
  std::string mFailure;
  XBytes mBytes;
};

class XCurlMulti;

// The certificate check an asynchronous https request carries: the standard chain and host-name
// checks for the request's host. libcurl makes exactly these for every request, attached or not
// (verification of the peer and its host name is never turned off), so the check has no switch
// and no callback that could accept another certificate.
class XHttpCertHandler {};

// The body a request sends, read by the client in order.
struct XHttpUploadSource {
  const XBytes* body = nullptr;
  size_t pos = 0;
};

// One asynchronous request. Set the fields, SendWebRequest(), then wait for isDone().
class XWebRequest {
 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
  static const char* ResultName(Result r);

  XWebRequest();
  ~XWebRequest();
  XWebRequest(const XWebRequest&) = delete;
  XWebRequest& operator=(const XWebRequest&) = delete;

  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;
  XBytes uploadData;
  bool hasUploadData = false;
  int32_t timeout = 0;  // seconds; 0 none
  bool useHttpContinue = true;
  // Attached by XHttpBase::OnMotorWebUrlBySSL for an https caller URL.
  std::shared_ptr<const XHttpCertHandler> certificateHandler;
  XHttpBodySink sink;

  // Adds the request to the living web manager's multi handle; without one it ends at once with
  // a connection error.
  void SendWebRequest();
  // Done (polls the multi handle once per frame).
  bool isDone();
  void Abort();

  Result result() const { return mResult; }
  const std::string& error() const { return mError; }
  long responseCode() const { return mResponseCode; }
  const XBytes& data() { return sink.Bytes(); }
  std::string text() { return std::string(sink.Bytes().begin(), sink.Bytes().end()); }
  uint64_t downloadedBytes() const;
  uint64_t uploadedBytes() const;
  float downloadProgress() const;
  float uploadProgress() const;

 private:
  friend class XCurlMulti;
  void Finish(CURLcode code);
  void End(Result r, std::string error);

  std::shared_ptr<XCurlMulti> mMulti;
  CURL* mEasy = nullptr;
  curl_slist* mHeaderList = nullptr;
  XHttpUploadSource mUpload;
  Result mResult = Result::InProgress;
  std::string mError;
  long mResponseCode = 0;
  bool mSent = false;
  char mErrorBuffer[CURL_ERROR_SIZE] = {};
};

// The multi handle of the web manager; requests hold it so it outlives them.
class XCurlMulti {
 public:
  XCurlMulti();
  ~XCurlMulti();
  XCurlMulti(const XCurlMulti&) = delete;
  XCurlMulti& operator=(const XCurlMulti&) = delete;

  bool Add(XWebRequest* request);
  void Remove(XWebRequest* request);
  // Advances every transfer without blocking; at most once per frame.
  void Poll();
  int Running() const { return static_cast<int>(mRequests.size()); }

 private:
  CURLM* mMulti = nullptr;
  std::unordered_map<CURL*, XWebRequest*> mRequests;
  int mPolledFrame = -1;
};

// One request of the blocking client.
struct XHttpSyncRequest {
  std::string method = "GET";
  std::string url;  // as sent
  std::vector<std::string> headers;
  const XBytes* body = nullptr;  // request body (PUT, POST)
  int64_t timeoutMs = 0;
  bool keepAlive = true;
  // Set by XHttpBase::OnHttpWebUrlBySSL for an https caller URL.
  XHttpVersion httpVersion = XHttpVersion::Http11;
  bool headOnly = false;
  std::function<void()> onHeaders;  // once the response headers are in (before any body)
  std::function<void(uint64_t sent, uint64_t total)> onUpload;
};

struct XHttpSyncResult {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string message;  // curl's or our own failure text
  int64_t contentLength = -1;
  // The client failed at the HTTP level (connection, time-out, TLS, or an error status).
  bool httpLevel = false;
  bool hasResponse = false;  // an HTTP status came back
  bool ok = false;
  std::string StatusName() const;  // the failure's kind: "Timeout", "ConnectFailure", "ProtocolError", ...
  std::string HttpStatusName() const;  // the response status: "NotFound", "InternalServerError", ...
};

class XHttpSync {
 public:
  // Runs the request on this thread's easy handle; the body goes through `sink`.
  static XHttpSyncResult Perform(const XHttpSyncRequest& request, XHttpBodySink& sink);
};

// The calling thread's abort flag for its blocking requests (null: none). While it holds a
// non-zero value, a request is not started and one under way ends at curl's next progress call.
void XHttpSetThreadAbortFlag(const std::atomic<int32_t>* flag);

// The blocking client's most connections per server (process-wide; below 1 counts as 1).
void XHttpSetConnectionLimit(int32_t limit);
int32_t XHttpConnectionLimit();

// TLS, protocol and redirect set-up common to both facilities, for a request of `url`.
void XHttpApplyCommonOptions(CURL* easy, std::string_view url);
// Name of an HTTP status as the clients name it ("OK", "PartialContent", "NotFound", ...).
std::string XHttpStatusName(long status);
