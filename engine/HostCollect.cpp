/*
 * Counts each collection request and passes it to the subscribers of one shared event; the count
 * rises first, so a subscriber already sees the new number.
 */
#include "engine/HostCollect.h"

namespace engine {
namespace {

struct CollectState {
  Event<> trim;
  int count = 0;
};

CollectState& S() {
  static CollectState s;
  return s;
}

}  // namespace

void HostCollector::Collect() {
  ++S().count;
  S().trim.InvokeAll();
}

int HostCollector::CollectionCount() { return S().count; }

Event<>& HostCollector::trimRequested() { return S().trim; }

void HostCollector::Reset() { S() = CollectState{}; }

}  // namespace engine
