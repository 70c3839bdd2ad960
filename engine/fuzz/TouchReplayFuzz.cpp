// The recorded-touch reader: any bytes parse or are refused; what parses keeps the format's bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/TouchReplay.h"

// Hands the bytes to the reader as text and aborts when a promise of the format is broken. A
// refusal must give a reason and leave no frames behind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::TouchReplay replay;
  std::string error;
  if (!engine::TouchReplay::Parse(std::string_view(reinterpret_cast<const char*>(data), size), replay, error)) {
    if (error.empty() || !replay.frames.empty()) std::abort();
    return 0;
  }
  int last = 0;
  for (const auto& frame : replay.frames) {
    // Starting from 0, this demands numbers of at least 1 that strictly rise: 3 then 3 aborts, 3
    // then 5 passes.
    if (frame.frame <= last || frame.frame > engine::TouchReplay::kMaxFrame) std::abort();
    if (frame.touches.empty() || frame.touches.size() > engine::TouchReplay::kMaxTouchesPerFrame) std::abort();
    for (const auto& t : frame.touches) {
      if (t.fingerId < 0 || t.fingerId > engine::TouchReplay::kMaxFinger) std::abort();
      if (!std::isfinite(t.position.x) || !std::isfinite(t.position.y)) std::abort();
      if (t.tapCount < 1 || t.tapCount > engine::TouchReplay::kMaxTaps) std::abort();
    }
    last = frame.frame;
  }
  return 0;
}
