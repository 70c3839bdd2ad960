// Frames built by the frame builder and cut again in reads of byte-chosen sizes: every payload
// and accept key comes out as it went in, in order.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/XNetFrame.h"

namespace {
struct Sink : XNetFrameCutter::Sink {
  std::vector<std::vector<uint8_t>> got;
  void OnAcceptKey(uint32_t key) override {
    got.push_back({static_cast<uint8_t>(key >> 24), static_cast<uint8_t>(key >> 16),
                   static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)});
  }
  void OnScriptMessage(std::span<const uint8_t> payload) override {
    got.emplace_back(payload.begin(), payload.end());
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t step = size_t{data[0]} + 1;
  std::vector<uint8_t> stream;
  std::vector<std::vector<uint8_t>> sent;
  std::atomic<uint32_t> noKey{0};
  for (size_t pos = 1; pos < size;) {
    const uint8_t kind = data[pos++];
    const size_t n = std::min<size_t>(kind & 0x7f, size - pos);
    std::vector<uint8_t> payload(data + pos, data + pos + n);
    pos += n;
    // Accept frames carry a four-byte key; script messages any payload (incoming ones are plain).
    const bool accept = (kind & 0x80) && payload.size() >= 4;
    if (accept) payload.resize(4);
    const auto frame =
        XNetFrame::Build(accept ? XNetConst::GNP_MSG_ACCEPT : XNetConst::GNP_MSG_PROTOBUF, payload, noKey);
    stream.insert(stream.end(), frame.begin(), frame.end());
    sent.push_back(std::move(payload));
  }
  XNetFrameCutter cutter(64 * 1024);
  Sink sink;
  for (size_t pos = 0; pos < stream.size(); pos += step) {
    const size_t n = std::min(step, stream.size() - pos);
    if (cutter.Append(std::span<const uint8_t>(stream.data() + pos, n), sink)) __builtin_trap();
  }
  if (sink.got != sent || cutter.Buffered() != 0) __builtin_trap();
  return 0;
}
