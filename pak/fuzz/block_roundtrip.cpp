// Pak blocks written by the block writer (enciphered, compressed, both or neither, as the bytes
// choose) and read back: the bundle name and bytes come out as they went in, also through the
// local form of the block; a bundle too short for the cipher range is refused by the writer.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "pak/XPakFileBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  XPakFileBlock::isEncryptPakBlock = (data[0] & 1) != 0;
  XPakFileBlock::isCompressPakBlock = (data[0] & 2) != 0;
  // Every block carries a name (bytes without one are no block).
  const size_t nameLength = std::min<size_t>(1 + data[1] % 64, size - 2);
  std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
  // Bundle names are ASCII texts (stored with a zero end; other bytes would be written as text).
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '_';
  const XBytes bundle(data + 2 + nameLength, data + size);

  XBytes block;
  try {
    block = XPakFileBlock::WritePakBlockBytes(name, bundle);
  } catch (const std::out_of_range&) {
    // An enciphered block covers its whole cipher range: a shorter bundle is refused.
    if (!XPakFileBlock::isEncryptPakBlock || bundle.size() >= XPakFileBlock::XPAK_BLOCK_CRYPY_SIZE)
      __builtin_trap();
    return 0;
  }
  std::optional<std::string> readName;
  const std::optional<XBytes> back = XPakFileBlock::ReadPakBlockBytes(block, readName);
  if (!back || *back != bundle || readName != name) __builtin_trap();

  std::optional<std::string> localName;
  const std::optional<XBytes> local = XPakFileBlock::WriteLocalPakBlockBytes(block, localName);
  if (!local || localName != name) __builtin_trap();
  std::optional<std::string> againName;
  const std::optional<XBytes> again = XPakFileBlock::ReadPakBlockBytes(*local, againName);
  if (!again || *again != bundle || againName != name) __builtin_trap();
  return 0;
}
