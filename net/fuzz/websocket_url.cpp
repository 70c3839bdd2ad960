// Script-given WebSocket addresses: parsed or refused, never a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "net/XWebSocket.h"
#include "net/XWebSocketClient.h"

namespace {
volatile size_t gSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string address(reinterpret_cast<const char*>(data + 1), size - 1);
  // The first byte serves twice: times 300 less 1000 it gives a number from -1000 to 75500, below
  // zero and above 65535 included, and its lowest bit is the flag. A byte of 4 gives 200 and
  // false.
  const std::string url = XWebSocket::BuildUrl(address, static_cast<int32_t>(data[0]) * 300 - 1000, (data[0] & 1) != 0);
  try {
    XWebSocketUrl parsed = XWebSocketUrl::Parse(url);
    // Once Parse returns, all three parts have to be filled; the trap turns a gap into a crash the
    // fuzzer records.
    if (parsed.host.empty() || parsed.port.empty() || parsed.target.empty() || parsed.target[0] != '/') __builtin_trap();
    gSink = parsed.host.size() + parsed.port.size() + parsed.target.size();
  } catch (const std::invalid_argument&) {
    // Refusal by invalid_argument is a valid outcome; another exception type would escape and end
    // the run.
    gSink = 0;
  }
  return 0;
}
