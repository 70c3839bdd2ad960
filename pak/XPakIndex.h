#pragma once
// One 44-byte index record of a pak main file (little-endian):
//
//   offset size field          content
//   0      4    hashOffset     uint32 name hash type 0
//   4      4    hashA          uint32 name hash type 1
//   8      4    hashB          uint32 name hash type 2
//   12     4    fileId         int32 part file holding the block (0 = main file)
//   16     8    blockOffset    int64 offset of the block in that file
//   24     4    blockLength    int32 bytes of the block
//   28     16   blockMd5Bytes  MD5 of the plain bundle bytes

#include <array>
#include <cstdint>

#include "foundation/XHashNameBlizz.h"

class XStream;

class XPakIndex : public XHashNameBlizz {
 public:
  static constexpr int32_t XPAK_INDEX_LENGTH = 44;

  int32_t fileId = 0;
  int64_t blockOffset = 0;
  int32_t blockLength = 0;
  std::array<uint8_t, 16> blockMd5Bytes{};

  using XHashNameBlizz::Copy;

  void ReadPakIndex(XStream& stream);
  void WritePakIndex(XStream& stream) const;
  // Hashes, file id, offset, length and MD5; the table key `id` stays.
  void Copy(const XPakIndex& that);
  bool IsSameBlock(const XPakIndex& that) const { return blockMd5Bytes == that.blockMd5Bytes; }
};
