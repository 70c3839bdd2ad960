#include "engine/RenderLog.h"

#include "engine/MainThread.h"

namespace engine {
namespace {

struct LogState {
  std::deque<RenderRecord> records;
  std::size_t capacity = RenderLog::kDefaultCapacity;
  long long appended = 0;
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
  ++s.appended;
  if (s.capacity == 0) return;
  while (s.records.size() >= s.capacity) s.records.pop_front();
  s.records.push_back(std::move(record));
}

const std::deque<RenderRecord>& RenderLog::records() { return State().records; }

const RenderRecord* RenderLog::last() {
  const auto& r = State().records;
  return r.empty() ? nullptr : &r.back();
}

std::vector<const RenderRecord*> RenderLog::Since(long long mark) {
  const LogState& s = State();
  std::vector<const RenderRecord*> out;
  const long long newer = s.appended - mark;
  if (newer <= 0) return out;
  const std::size_t keep = static_cast<std::size_t>(newer) < s.records.size() ? static_cast<std::size_t>(newer)
                                                                              : s.records.size();
  for (std::size_t i = s.records.size() - keep; i < s.records.size(); ++i) out.push_back(&s.records[i]);
  return out;
}

long long RenderLog::appended() { return State().appended; }

std::size_t RenderLog::capacity() { return State().capacity; }

void RenderLog::set_capacity(std::size_t capacity) {
  LogState& s = State();
  s.capacity = capacity;
  while (s.records.size() > capacity) s.records.pop_front();
}

void RenderLog::Clear() { State().records.clear(); }

}  // namespace engine
