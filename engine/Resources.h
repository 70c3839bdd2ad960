#pragma once
// The engine's store of loaded assets that no bundle owns any more, and its release.
//
// A bundle unloaded without its objects (AssetBundle::Unload(false)) hands the assets it made to
// this store: they stay loaded, whoever holds them or not, until the release of unused assets
// destroys the ones that nothing but the store holds. An asset still held elsewhere stays in the
// store and is looked at again by the next release. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Object.h"

namespace engine {

class Resources {
 public:
  // Starts the release; it runs on the main thread in the task phase of a later frame and the
  // operation completes there. Destroyed assets are destroyed at once (DestroyImmediate).
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
  // Assets in the store now, held elsewhere or not.
  static std::size_t KeptAssetCount();

  // Engine internals.
  static void Keep(std::vector<std::shared_ptr<Object>> assets);
  // Destroys what nothing else holds; the number destroyed.
  static std::size_t ReleaseUnused();
  static void Reset();
};

}  // namespace engine
