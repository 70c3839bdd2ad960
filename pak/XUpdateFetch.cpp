/*
 * Sends each ranged read of the remote pak to an installed replacement if there is one, and
 * otherwise to the web manager's update loader. The asynchronous entry passes its callback on and
 * returns; the blocking entry also takes an abort flag, which the HTTP layer can see for the
 * length of the call. Both replacements are process-wide and read without a lock, so they have to
 * be in place before a download thread makes its first request.
 */
#include "pak/XUpdateFetch.h"

#include "net/XHttpCurl.h"
#include "net/XWebManager.h"

namespace {
XUpdateFetch::AsyncRange gAsync;
XUpdateFetch::SyncRange gSync;
}  // namespace

void XUpdateFetch::SetAsyncRange(AsyncRange f) { gAsync = std::move(f); }
void XUpdateFetch::SetSyncRange(SyncRange f) { gSync = std::move(f); }

void XUpdateFetch::RequestRange(const std::string& url, int64_t offset, int64_t length, const std::string& tips,
                                OnStream onStream) {
  if (gAsync) return gAsync(url, offset, length, tips, std::move(onStream));
  // Without a loader the web manager's entry does nothing: answer here so no check waits forever.
  if (!XWebManager::UpdateLoader()) {
    if (onStream) onStream(url, -1, "no update loader", std::nullopt);
    return;
  }
  XWebManager::UpdateDownStream(url, offset, length, 0, tips, std::move(onStream));
}

bool XUpdateFetch::RequestRangeSync(const std::string& url, int64_t offset, int64_t length, const std::string& tips,
                                    const OnStream& onStream, const OnProgress& onProgress,
                                    const std::atomic<int32_t>& abort) {
  if (gSync) return gSync(url, offset, length, tips, onStream, onProgress, abort);
  return WebRangeSync(url, offset, length, tips, onStream, onProgress, abort);
}

bool XUpdateFetch::WebRangeSync(const std::string& url, int64_t offset, int64_t length, const std::string& tips,
                                const OnStream& onStream, const OnProgress& onProgress,
                                const std::atomic<int32_t>& abort) {
  // A stop sets `abort`: the request under way ends at curl's next progress call.
  struct AbortScope {
    explicit AbortScope(const std::atomic<int32_t>* f) { XHttpSetThreadAbortFlag(f); }
    // Runs on each way out, an exception included, so the HTTP layer keeps no pointer to a flag
    // whose owner may be gone by the next request.
    ~AbortScope() { XHttpSetThreadAbortFlag(nullptr); }
  } scope(&abort);
  return XWebManager::UpdateDownStreamSync(url, offset, length, tips, onStream, onProgress);
}
