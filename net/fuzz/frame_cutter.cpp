// Feeds arbitrary bytes to the frame cutter in reads of fuzzer-chosen sizes.
#include <cstddef>
#include <cstdint>

#include "net/XNetFrame.h"

namespace {
struct Sink : XNetFrameCutter::Sink {
  uint64_t total = 0;
  void OnAcceptKey(uint32_t key) override { total += key; }
  void OnScriptMessage(std::span<const uint8_t> payload) override {
    total += payload.size();
    if (!payload.empty()) total += payload.front() + payload.back();
  }
};
volatile uint64_t gSink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the read size, so frames split at every kind of boundary.
  const size_t step = size_t{data[0]} + 1;
  XNetFrameCutter cutter(64 * 1024);
  Sink sink;
  for (size_t pos = 1; pos < size; pos += step) {
    const size_t n = std::min(step, size - pos);
    if (cutter.Append(std::span<const uint8_t>(data + pos, n), sink)) sink.total += 1;
  }
  gSink = sink.total + cutter.Buffered();
  return 0;
}
