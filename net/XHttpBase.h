#pragma once
// XHttpBase: the settings and shared helpers of every HTTP exchange. Per-loader fields and the
// process-wide statics are written by the scripts on the main thread and read by worker threads
// while they run blocking requests, so every one of them is atomic (texts are swapped whole).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "foundation/XLog.h"
#include "foundation/XStream.h"

class XWebRequest;
struct XHttpSyncRequest;
namespace engine {
class AssetBundle;
}

// The callback types of the HTTP layer.
struct XHttpDelegate {
  using OnHttpGetUrl = std::function<void(const std::string& url, int32_t webRet, const std::string& result)>;
  using OnHttpPostUrl = OnHttpGetUrl;
  using OnHttpUploadFile =
      std::function<void(const std::string& url, int32_t webRet, const std::string& result,
                         const std::optional<std::string>& contentType)>;
  using OnHttpUpRate =
      std::function<void(bool progressClear, uint64_t passedBytes, int64_t progressBytes, float progress)>;
  using OnHttpRetry = std::function<bool(int32_t webRet, const std::string& result)>;
  using OnHttpDownFile = std::function<void(const std::string& url, int32_t webRet, const std::string& result,
                                            const std::optional<XBytes>& bytes)>;
  using OnHttpDownStream = OnHttpDownFile;
  // A downloaded bundle, loaded; null on failure. It belongs to the receiver: the bundle lives as
  // long as the receiver keeps it.
  using OnHttpDownBundle =
      std::function<void(const std::string& url, int32_t webRet, const std::string& result,
                         const std::shared_ptr<engine::AssetBundle>& bundle)>;
  using OnHttpDownRate = OnHttpUpRate;
  using OnHttpDownProgress = std::function<void(bool progressClear, int64_t progressBytes)>;
  using OnWWWLoadFile = std::function<void(const std::string& url, int32_t webRet, const std::string& result,
                                           const std::optional<XBytes>& bytes)>;
};

// Result codes. Every request kind answers ok (0) or Error (-1); the others belong to the scripts.
class XWebRet {
 public:
  static constexpr int32_t HighVersion = -102;
  static constexpr int32_t LowVersion = -101;
  static constexpr int32_t FileException = -3;
  static constexpr int32_t Timeout = -2;
  static constexpr int32_t Error = -1;
  static constexpr int32_t ok = 0;
  static constexpr int32_t Loading = 11;
  static constexpr int32_t PakVersionFull = 101;
  static constexpr int32_t PakForceUpdate = 201;
};

// HTTP version of https requests of the blocking client.
enum class XHttpVersion : int32_t { Http10 = 10, Http11 = 11 };

class XHttpBase {
 public:
  XHttpBase() = default;
  virtual ~XHttpBase() = default;
  XHttpBase(const XHttpBase&) = delete;
  XHttpBase& operator=(const XHttpBase&) = delete;

  // ---- Per-loader settings (seconds unless named otherwise) ----
  std::atomic<int32_t> HttpConnectTimeout{10};
  std::atomic<int32_t> HttpRequestTimeout{20};
  std::atomic<int32_t> HttpUploadFileTimeout{600};
  std::atomic<int32_t> HttpDownFileTimeout{600};
  std::atomic<int32_t> HttpRetryCountMax{0};
  std::atomic<float> HttpRetryDelayTime{0.0f};
  std::atomic<bool> HttpNeedProgress{false};
  std::atomic<int32_t> HttpStreamFragSize{1'048'576};

  // ---- Process-wide settings ----
  // TLS protocol flags asked for (0 system default, 48 SSL 3, 192 TLS 1.0, 768 TLS 1.1, 3072 TLS 1.2).
  // Requests never go below TLS 1.2 whatever is stored here.
  static std::atomic<int32_t> SSL_SecurityProtocol;
  static std::atomic<XHttpVersion> SSL_ProtocolVersion;
  static std::atomic<int32_t> WWWDownFileTimeout;
  static XLogText HttpFixTimestampField;
  static std::atomic<bool> HttpUseContinue;
  static std::atomic<bool> DownHttpContinue;
  static std::atomic<int32_t> DownKBPerSec;
  static std::atomic<int32_t> DownTimeoutMin;
  static std::atomic<int32_t> DownThreadFrameMs;

  // Trusted certificate authorities of every https request (a PEM file); empty: the system's.
  // Verification of the peer and its host name stays on either way.
  static XLogText HttpCaBundlePath;

  // ---- Helpers ----
  // Starts a per-frame task on the living web manager; dropped without any callback when none lives.
  static engine::Coroutine StartWebCoroutine(engine::Task routine);
  // Blocking client: most simultaneous connections per server in the whole process (below 1: 1).
  static void SetDefaultConnectionLimit(int32_t connectionLimit);
  static int32_t GetDefaultConnectionLimit();
  static void SetSSL_SecurityProtocol(int32_t type);
  static void SetSSL_HttpProtocol(int32_t type);
  static bool IsUrlHttps(std::string_view url);
  static bool IsWebRequestError(const XWebRequest& request);
  static std::string FormatWebRequestError(const XWebRequest& request);
  // HTTPS set-up of a request before it is sent, by the caller's URL (other URLs are left alone).
  // An asynchronous request of an https URL gets the certificate check attached; a blocking one
  // gets the HTTP version SSL_ProtocolVersion. Neither can lose verification: every request
  // verifies the peer and its host name with the standard checks and carries no validation
  // callback of its own, and TLS 1.2 is the floor whatever SSL_SecurityProtocol asks, so the
  // protocol flags have no process-wide setting to go to.
  static void OnMotorWebUrlBySSL(std::string_view url, XWebRequest& request);
  static void OnHttpWebUrlBySSL(std::string_view url, XHttpSyncRequest& request);

  static int32_t CalcHttpTimeoutByBytes(int32_t timeout, int64_t length);
  static std::string FormatHttpRetryMsg(std::string_view url, int64_t length, int32_t timeout,
                                        std::string_view tips, std::string_view result, int32_t retryIndex,
                                        int32_t retryMax);
  static std::string FixUrlTimestamp(const std::string& url);

  // Local file load: files on disk ("file://" addresses included) and paths inside the
  // application package, read directly on the calling thread; http(s) addresses as one blocking
  // request. Never waits for a per-frame task.
  static void WWWLoadFile(const std::string& url, const XHttpDelegate::OnWWWLoadFile& csFunc);
  static engine::Task WWWLoadFileAsync(std::string url, XHttpDelegate::OnWWWLoadFile csFunc);

  // Fragments of a file fetched in byte ranges, and the cache file they are saved to.
  using Fragment = std::shared_ptr<XBytes>;
  static Fragment MergeHttpStreamFrag(const std::optional<std::vector<Fragment>>& fragments);
  static void SaveHttpCacheFile(const std::string& cacheFilePath,
                                const std::optional<std::vector<Fragment>>& fragments, int32_t& writeCnt);
  static std::string UrlToCacheFilePath(std::string_view url);

  // The whole file (on disk or inside the application package) under the general read limit;
  // none, with the error logged, for a missing or too long file.
  static std::optional<XBytes> LoadBytesFile(const std::string& filePath);
  // Content type of an uploaded file, by its extension.
  static std::string ContentTypeOfFile(std::string_view fileName);
  // Size in KiB, rounded up in single precision as the time-out by size counts it.
  static int32_t KiBRoundedUp(int64_t length);

 protected:
  // Attempts that the retry rule makes for a maximum m.
  static int32_t AttemptCount(int32_t m) { return m > 1 ? m : 1; }

  // The blocking kinds' retry rule, once for all of them: up to AttemptCount(m) calls of
  // `attempt`, which answers true on success or false with the attempt's failure text. Each
  // failure's retry message (index i + 1 against m) is logged after `prefix`, as an error at
  // attempt max(0, m - 1) and as a warning before it; `goOn`, when given, may end the tries early.
  // True on success; false with the last retry message in `message`.
  using Attempt = std::function<bool(std::string& failure)>;
  static bool BlockingTries(const char* prefix, std::string_view url, int64_t length, int32_t timeout,
                            std::string_view tips, int32_t m, const Attempt& attempt, std::string& message,
                            const std::function<bool(const std::string& message)>& goOn = nullptr);
};
