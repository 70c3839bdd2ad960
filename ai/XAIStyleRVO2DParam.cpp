/*
 * Keeps one process-wide reader that turns a way-curve component into node positions for
 * obstacles.
 */
#include "ai/XAIStyleRVO2DParam.h"

#include <mutex>
#include <utility>

namespace {
std::mutex gReaderLock;
XAIMoveObstacle::WayNodesReader gReader;
}  // namespace

void XAIMoveObstacle::SetWayNodesReader(WayNodesReader reader) {
  std::lock_guard lock(gReaderLock);
  gReader = std::move(reader);
}

std::optional<std::vector<engine::Vector3>> XAIMoveObstacle::ReadWayNodes(const engine::Behaviour& wayCurve) {
  WayNodesReader reader;
  {
    std::lock_guard lock(gReaderLock);
    // Copied so the reader runs without the lock held.
    reader = gReader;
  }
  if (!reader) return std::nullopt;
  return reader(wayCurve);
}
