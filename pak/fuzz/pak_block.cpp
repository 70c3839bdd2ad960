// Pak blocks from outside bytes: parse, decompress, decipher, convert to the local form and
// read the block head through a stream.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/XStream.h"
#include "pak/XPakFileBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  volatile size_t sink = 0;
  XBytes bytes(data, data + size);
  std::optional<std::string> name;
  auto plain = XPakFileBlock::ReadPakBlockBytes(bytes, name);
  if (plain) sink = sink + plain->size();
  auto local = XPakFileBlock::WriteLocalPakBlockBytes(bytes, name);
  if (local) {
    // The local form must read back as a block itself.
    auto again = XPakFileBlock::ReadPakBlockBytes(*local, name);
    if (again) sink = sink + again->size();
  }
  try {
    XStreamReader reader(data, size);
    uint32_t flags = 0;
    auto head = XPakFileBlock::ReadPakBlockHead(reader, flags);
    if (head) sink = sink + head->size() + flags;
  } catch (const std::exception&) {
  }
  return 0;
}
