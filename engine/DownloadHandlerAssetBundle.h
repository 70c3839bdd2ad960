#pragma once
// The engine's bundle download handler: a web request hands it the body it downloaded, and the
// handler makes the bundle from those bytes asynchronously (read, checked and parsed on a loader
// worker; the bundle object made on the main thread in a later frame), as a memory load would.
// The finished bundle belongs to whoever takes it; a handler dropped before that drops the load.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"

namespace engine {

class DownloadHandlerAssetBundle {
 public:
  // The URL the request sent (for messages) and the CRC to check (0: none).
  DownloadHandlerAssetBundle(std::string url, std::uint32_t crc) : mUrl(std::move(url)), mCrc(crc) {}

  // The transfer ended with these bytes: the bundle's creation starts. Once only.
  void CompleteContent(std::vector<std::uint8_t> bytes);
  // The creation in flight or done; null before CompleteContent. Awaitable from a task.
  const std::shared_ptr<AssetBundleCreateRequest>& request() const { return mRequest; }
  bool isDone() const { return mRequest && mRequest->isDone(); }
  // The bundle once made; null before, when the bytes were refused, or after Dispose.
  std::shared_ptr<AssetBundle> assetBundle() const { return mRequest ? mRequest->assetBundle() : nullptr; }
  const std::string& url() const { return mUrl; }
  // Forgets the creation; a bundle nobody took is dropped with it.
  void Dispose() { mRequest.reset(); }

 private:
  std::string mUrl;
  std::uint32_t mCrc;
  std::shared_ptr<AssetBundleCreateRequest> mRequest;
};

}  // namespace engine
