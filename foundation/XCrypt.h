#pragma once
// XCrypt: the pak format's name hash and block cipher, after the MPQ archive's, with three
// differences: the hash works on the UTF-8 bytes and folds A-Z to lower case and '\' to '/'; the
// cipher takes and stores its 32-bit words big-endian, and leaves the 1-3 bytes after the last
// whole word plain. The table is a compile-time constant, so every thread may use it at once.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace xcrypt_detail {

// The published rule: seed 0x00100001; entry i + 256 * j takes two steps of the generator.
constexpr std::array<uint32_t, 0x500> BuildTable() {
  std::array<uint32_t, 0x500> table{};
  uint32_t seed = 0x00100001;
  for (uint32_t i = 0; i < 256; ++i) {
    for (uint32_t j = 0; j < 5; ++j) {
      seed = (seed * 125 + 3) % 0x2AAAAB;
      uint32_t high = seed & 0xFFFF;
      seed = (seed * 125 + 3) % 0x2AAAAB;
      uint32_t low = seed & 0xFFFF;
      table[i + 256 * j] = (high << 16) | low;
    }
  }
  return table;
}
inline constexpr std::array<uint32_t, 0x500> kTable = BuildTable();

}  // namespace xcrypt_detail

class XCrypt {
 public:
  static constexpr uint32_t XCRYPT_HASH_0 = 0x000;  // slot position
  static constexpr uint32_t XCRYPT_HASH_1 = 0x100;  // name check A
  static constexpr uint32_t XCRYPT_HASH_2 = 0x200;  // name check B
  static constexpr uint32_t XCRYPT_HASH_3 = 0x300;  // cipher key of a name
  static constexpr uint32_t XCRYPT_SIZE = 0x500;

  using Table = std::array<uint32_t, XCRYPT_SIZE>;
  static const Table& CryptKeyList() { return xcrypt_detail::kTable; }

  // 0 for the empty text; hashtype is one of the four offsets above.
  static uint32_t XHashString(std::string_view str, uint32_t hashtype);
  // Types 0, 1 and 2 in one pass over the text.
  static void XHashName3(std::string_view str, uint32_t& hashOffset, uint32_t& hashA, uint32_t& hashB);

  // Encipher / decipher the first cryptLen bytes in place (-1: the whole array). A cryptLen beyond
  // the array is a caller error (std::out_of_range).
  static void XEncrypt(uint32_t key, std::span<uint8_t> bytes, int32_t cryptLen = -1);
  static void XDecrypt(uint32_t key, std::span<uint8_t> bytes, int32_t cryptLen = -1);
  static void XEncrypt(std::string_view strKey, std::span<uint8_t> bytes, int32_t cryptLen = -1) {
    XEncrypt(XHashString(strKey, XCRYPT_HASH_3), bytes, cryptLen);
  }
  static void XDecrypt(std::string_view strKey, std::span<uint8_t> bytes, int32_t cryptLen = -1) {
    XDecrypt(XHashString(strKey, XCRYPT_HASH_3), bytes, cryptLen);
  }

};
