/*
 * Keeps render records in one process-wide ring that grows to its capacity and then overwrites its
 * oldest entry. A separate running count of appended records serves as the mark from which Since
 * finds the newer ones.
 */
#include "engine/RenderLog.h"

#include <algorithm>

#include "engine/MainThread.h"

namespace engine {
namespace {

// The records in a ring: oldest at `first` once the ring has reached the capacity, at 0 before.
struct LogState {
  std::vector<RenderRecord> ring;
  std::size_t first = 0;
  std::size_t capacity = RenderLog::kDefaultCapacity;
  long long appended = 0;

  // Index 0 is the oldest. With four records and first at 1, index 3 wraps to slot 0. The ring
  // must not be empty, or the modulo divides by zero.
  RenderRecord& At(std::size_t i) { return ring[(first + i) % ring.size()]; }
  // Oldest first from index 0.
  void Straighten() {
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(first), ring.end());
    first = 0;
  }
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* RenderPassKindName(RenderPassKind kind) {
  switch (kind) {
    case RenderPassKind::Clear:
      return "Clear";
    case RenderPassKind::Blit:
      return "Blit";
    case RenderPassKind::BlitMaterial:
      return "BlitMaterial";
    case RenderPassKind::BlitMultiTap:
      return "BlitMultiTap";
    case RenderPassKind::CopyTexture:
      return "CopyTexture";
    case RenderPassKind::Immediate:
      return "Immediate";
    case RenderPassKind::MeshNow:
      return "MeshNow";
    case RenderPassKind::Mesh:
      return "Mesh";
    case RenderPassKind::MeshInstanced:
      return "MeshInstanced";
  }
  return "Unknown";
}

void RenderLog::Append(RenderRecord&& record) {
  ENGINE_ASSERT_MAIN_THREAD();
  LogState& s = State();
  // Counted before the capacity check, so marks advance even when nothing is kept.
  ++s.appended;
  if (s.capacity == 0) return;
  if (s.ring.size() < s.capacity) {
    // The default capacity's room at once (its pages are touched only as records arrive).
    if (s.ring.capacity() == 0) s.ring.reserve(std::min(s.capacity, kDefaultCapacity));
    s.ring.push_back(std::move(record));
    return;
  }
  // The oldest slot takes the newest record, and the next slot becomes the oldest.
  s.ring[s.first] = std::move(record);
  s.first = (s.first + 1) % s.ring.size();
}

std::size_t RenderLog::size() { return State().ring.size(); }

const RenderRecord* RenderLog::last() {
  LogState& s = State();
  return s.ring.empty() ? nullptr : &s.At(s.ring.size() - 1);
}

// The pointers lead into the ring, so use them before the next Append, Clear or capacity change.
std::vector<const RenderRecord*> RenderLog::Since(long long mark) {
  LogState& s = State();
  std::vector<const RenderRecord*> out;
  const long long newer = s.appended - mark;
  if (newer <= 0) return out;
  const std::size_t n = s.ring.size();
  // With 10 appended and 4 kept, mark 7 gives the last 3 and mark 0 gives all 4.
  const std::size_t keep = static_cast<std::size_t>(newer) < n ? static_cast<std::size_t>(newer) : n;
  for (std::size_t i = n - keep; i < n; ++i) out.push_back(&s.At(i));
  return out;
}

long long RenderLog::appended() { return State().appended; }

std::size_t RenderLog::capacity() { return State().capacity; }

void RenderLog::set_capacity(std::size_t capacity) {
  LogState& s = State();
  // Growing appends at the vector's end and shrinking erases from its front; both need the oldest
  // record at index 0.
  s.Straighten();
  s.capacity = capacity;
  if (s.ring.size() > capacity) s.ring.erase(s.ring.begin(), s.ring.end() - static_cast<std::ptrdiff_t>(capacity));
}

void RenderLog::Clear() {
  LogState& s = State();
  // The appended count is left alone, so earlier marks stay valid.
  s.ring.clear();
  s.first = 0;
}

}  // namespace engine
