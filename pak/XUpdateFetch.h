#pragma once
// The ranged requests the update makes, behind one seam: the checks use the asynchronous kind
// (main thread, answered on the main thread), the download threads the blocking kind (answered
// on the calling thread). Both go to the web manager's update loader; tests may install others.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/XStream.h"

struct XUpdateFetch {
  // Same shape as the HTTP layer's stream callback: web result 0 or -1, reply text, bytes.
  using OnStream = std::function<void(const std::string& url, int32_t webRet, const std::string& result,
                                      const std::optional<XBytes>& bytes)>;
  using OnProgress = std::function<void(bool progressClear, int64_t progressBytes)>;
  using AsyncRange = std::function<void(const std::string& url, int64_t offset, int64_t length,
                                        const std::string& tips, OnStream onStream)>;
  // Blocks until the request ended; `abort` set to true ends an in-flight request early (it then
  // answers -1). False when the request could not be made at all.
  using SyncRange = std::function<bool(const std::string& url, int64_t offset, int64_t length, const std::string& tips,
                                       const OnStream& onStream, const OnProgress& onProgress,
                                       const std::atomic<int32_t>& abort)>;

  static void RequestRange(const std::string& url, int64_t offset, int64_t length, const std::string& tips,
                           OnStream onStream);
  static bool RequestRangeSync(const std::string& url, int64_t offset, int64_t length, const std::string& tips,
                               const OnStream& onStream, const OnProgress& onProgress,
                               const std::atomic<int32_t>& abort);

  // The web manager's blocking kind, which RequestRangeSync uses when no other is installed.
  static bool WebRangeSync(const std::string& url, int64_t offset, int64_t length, const std::string& tips,
                           const OnStream& onStream, const OnProgress& onProgress, const std::atomic<int32_t>& abort);

  // Empty functions restore the web manager's kinds. Set before any request runs.
  static void SetAsyncRange(AsyncRange f);
  static void SetSyncRange(SyncRange f);
};
