#pragma once
// One bundle stored as a block: the same bytes inside a pak file, in a downloaded block file and
// from a content server (little-endian):
//
//   offset  size   content
//   0       4      "XPBB"
//   4       4      uint32 version, 1 (not checked)
//   8       4      uint32 flags: 1 enciphered, 2 LZMA-compressed, 3 both
//   12      4 + m  bundle name, stored string with a zero end: int32 n + 1, n UTF-8 bytes, 0x00,
//                  0x11 up to a multiple of 4 from the block's start (m = n + 1 rounded up to 4)
//   16 + m  4      int32 enciphered length: 128 with flag 1 (readers accept less), else 0
//   20 + m  4      int32 data length d
//   24 + m  d      data: the bundle bytes, the first enciphered-length bytes enciphered under the
//                  name's type-3 hash (flag 1), then compressed as a whole (flag 2)
//
// Every length is checked against the bytes that exist before it is used.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/XStream.h"

class XPakFileBlock {
 public:
  static constexpr const char* FILE_LOGO = "XPBB";
  static constexpr uint32_t FILE_VERSION = 1;
  static constexpr uint32_t XPAK_BLOCK_FLAG_NONE = 0;
  static constexpr uint32_t XPAK_BLOCK_FLAG_ENCRYPT = 1;
  static constexpr uint32_t XPAK_BLOCK_FLAG_LZMA = 2;
  static constexpr int32_t XPAK_BLOCK_CRYPY_SIZE = 128;
  static constexpr int32_t XPAK_BLOCK_COMPRESS_SIZE = 2048;
  static constexpr int32_t XPAK_BLOCK_COMPRESS_LEVEL = 5;

  // The block-writing switches. The resource manager owns them for the scripts
  // (XResourceManager.isEncryptPakBlock / isCompressPakBlock) and keeps them here.
  static inline bool isEncryptPakBlock = true;
  static inline bool isCompressPakBlock = false;

  static bool IsPakBlockFlag(uint32_t blockFlag, uint32_t flag) { return (blockFlag & flag) == flag; }

  // Throws std::out_of_range for a bundle shorter than 128 bytes while enciphering is on.
  static XBytes WritePakBlockBytes(const std::string& bundleName, XBytes bundleBytes);
  // Bundle bytes of a block; `inBytes` itself (moved back) when it is not a block; none for a
  // damaged block or a failed decompression.
  static std::optional<XBytes> ReadPakBlockBytes(std::optional<XBytes> inBytes,
                                                 std::optional<std::string>& bundleName);
  // The bundle name (none when the stream does not start with "XPBB"); the flags go to fileFlag.
  static std::optional<std::string> ReadPakBlockHead(XStream& stream, uint32_t& fileFlag);
  // The block with its data decompressed (still enciphered), for the local copy of an archive.
  static std::optional<XBytes> WriteLocalPakBlockBytes(const std::optional<XBytes>& blockBytes,
                                                       std::optional<std::string>& bundleName);

  // The parsed parts of a block, pointing into its bytes.
  struct Parsed {
    uint32_t version = 0;
    uint32_t flags = 0;
    std::string name;
    int32_t cryptLength = 0;
    std::span<const uint8_t> data;
  };
  enum class ParseResult { Block, NotBlock, Damaged };
  static ParseResult ParseBlock(std::span<const uint8_t> bytes, Parsed& out);
};
