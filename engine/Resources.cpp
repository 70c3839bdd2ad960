/*
 * Holds strong references to assets handed over by Keep and destroys those whose last owner is the
 * store. ReleaseUnused does the work in repeated passes; UnloadUnusedAssets queues it and
 * completes its operation afterwards.
 */
#include "engine/Resources.h"

#include "engine/LoadWorkers.h"
#include "engine/MainThread.h"

namespace engine {
namespace {

std::vector<std::shared_ptr<Object>> gKept;  // main thread

class UnloadUnusedOperation : public AsyncOperation {
 public:
  void Finish() { Complete(); }
};

}  // namespace

void Resources::Keep(std::vector<std::shared_ptr<Object>> assets) {
  ENGINE_ASSERT_MAIN_THREAD();
  for (auto& asset : assets)
    if (asset && !asset->IsDestroyed()) gKept.push_back(std::move(asset));
}

std::size_t Resources::KeptAssetCount() { return gKept.size(); }

std::size_t Resources::ReleaseUnused() {
  ENGINE_ASSERT_MAIN_THREAD();
  std::size_t destroyed = 0;
  // An asset may hold others of the store (a template its material): each pass frees what the
  // previous one let go of.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<std::shared_ptr<Object>> unused;
    std::erase_if(gKept, [&](std::shared_ptr<Object>& asset) {
      if (!asset || asset->IsDestroyed()) return true;
      // A count of 1 is the store's own reference. With a template holding a material, the
      // material counts 2 and stays in the first pass; it drops to 1 once the template is gone,
      // and the second pass takes it.
      if (asset.use_count() > 1) return false;
      unused.push_back(std::move(asset));
      return true;
    });
    for (const auto& asset : unused) {
      DestroyImmediate(asset.get());
      ++destroyed;
      changed = true;
    }
  }
  return destroyed;
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  ENGINE_ASSERT_MAIN_THREAD();
  auto operation = std::make_shared<UnloadUnusedOperation>();
  // The worker part is empty: the release has to run in the main-thread callback.
  LoadWorkers::Post([] {},
                    [operation] {
                      ReleaseUnused();
                      operation->Finish();
                    });
  return operation;
}

void Resources::Reset() { gKept.clear(); }

}  // namespace engine
