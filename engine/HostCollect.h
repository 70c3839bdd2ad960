#pragma once
// What a "collect garbage" request asks of the host side. This engine frees objects as soon as
// their last owner lets go, so there is no collected heap to sweep: a collection is a request to
// everything that keeps pools or caches (subscribers of trimRequested) to give back what it holds
// without use. Main thread only.

#include "engine/Event.h"

namespace engine {

class HostCollector {
 public:
  // One full collection: every subscriber of trimRequested, in subscription order (an error in
  // one is logged and the others still run).
  static void Collect();
  // Finalisation runs at release in this engine, so nothing is ever pending; kept for the
  // callers' order of steps (collect, wait, collect).
  static void WaitForPendingFinalizers() {}
  // Collections run since the World was built.
  static int CollectionCount();

  static Event<>& trimRequested();

 private:
  friend class World;
  static void Reset();
};

}  // namespace engine
