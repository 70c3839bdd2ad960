#pragma once
// The navigation worker: one thread that builds navigation tiles for asynchronous updates.
// The main thread copies the sources' triangles into a job; the worker builds the tiles from
// that copy alone (no engine object, no World); the navigation step then swaps each finished
// job's tiles into its data, when the data still exists, and completes the job's operation.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/nav/NavMeshBuild.h"

namespace engine {

class NavMeshData;

// The operation of one asynchronous update; done at the navigation step that swapped it in (or
// dropped it because its data went).
class NavMeshBuildOperation : public AsyncOperation {
 public:
  NavMeshBuildOperation() = default;
  // Whether the result reached the data.
  bool applied() const { return mApplied; }

 private:
  friend class NavWorker;
  bool mApplied = false;
};

class NavWorker {
 public:
  static std::shared_ptr<NavMeshBuildOperation> Post(const std::shared_ptr<NavMeshData>& data,
                                                     const NavMeshBuildSettings& settings, NavGeometry geometry,
                                                     const Bounds& box, std::vector<NavCut> cuts);
  // Swaps in finished jobs in the order they were posted (main thread, the navigation step).
  static void Apply();
  // Jobs posted and not yet applied.
  static std::size_t PendingCount();
  // Blocks until the worker has no job queued or running (tests, benchmarks).
  static void WaitIdle();
  // Drops every job not yet applied; the worker thread finishes its current one into nothing.
  static void Reset();
};

}  // namespace engine
