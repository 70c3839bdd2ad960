/*
 * Starts one asynchronous bundle load from downloaded bytes, ignoring further calls while a
 * request is held.
 */
#include "engine/DownloadHandlerAssetBundle.h"

namespace engine {

void DownloadHandlerAssetBundle::CompleteContent(std::vector<std::uint8_t> bytes) {
  if (mRequest) return;
  mRequest = AssetBundle::LoadFromMemoryAsync(std::move(bytes), mCrc);
}

}  // namespace engine
