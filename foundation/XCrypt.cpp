#include "foundation/XCrypt.h"

#include <cstring>
#include <stdexcept>

namespace {

// A-Z to a-z and '\' to '/'; every other byte (UTF-8 lead and trail bytes included) as it is.
constexpr std::array<uint8_t, 256> BuildFold() {
  std::array<uint8_t, 256> fold{};
  for (int c = 0; c < 256; ++c) fold[c] = static_cast<uint8_t>(c);
  for (int c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<uint8_t>(c + 32);
  fold['\\'] = '/';
  return fold;
}
constexpr std::array<uint8_t, 256> kFold = BuildFold();

uint32_t LoadBig(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return __builtin_bswap32(w);
}
void StoreBig(uint8_t* p, uint32_t w) {
  w = __builtin_bswap32(w);
  std::memcpy(p, &w, 4);
}

size_t CipherWords(std::span<uint8_t> bytes, int32_t cryptLen) {
  if (cryptLen == -1) return bytes.size() / 4;
  if (cryptLen < 0) return 0;
  if (static_cast<size_t>(cryptLen) > bytes.size()) throw std::out_of_range("XCrypt: cryptLen beyond the array");
  return static_cast<size_t>(cryptLen) / 4;
}

template <bool kEncrypt>
void Cipher(uint32_t key, std::span<uint8_t> bytes, int32_t cryptLen) {
  const uint32_t* table = XCrypt::CryptKeyList().data() + 0x400;
  size_t words = CipherWords(bytes, cryptLen);
  uint8_t* p = bytes.data();
  uint32_t seed = 0xEEEEEEEE;
  for (size_t k = 0; k < words; ++k, p += 4) {
    uint32_t w = LoadBig(p);
    seed += table[key & 0xFF];
    uint32_t out = w ^ (key + seed);
    key = ((~key << 21) + 0x11111111) | (key >> 11);
    seed = (kEncrypt ? w : out) + seed + (seed << 5) + 3;
    StoreBig(p, out);
  }
}

}  // namespace

uint32_t XCrypt::XHashString(std::string_view str, uint32_t hashtype) {
  if (hashtype > XCRYPT_SIZE - 256) throw std::invalid_argument("XHashString: unknown hash type");
  const uint32_t* table = xcrypt_detail::kTable.data() + hashtype;
  uint32_t seed1 = 0x7FED7FED, seed2 = 0xEEEEEEEE;
  if (str.empty()) return 0;
  for (unsigned char b : str) {
    uint32_t c = kFold[b];
    seed1 = table[c] ^ (seed1 + seed2);
    seed2 = c + seed1 + seed2 + (seed2 << 5) + 3;
  }
  return seed1;
}

void XCrypt::XHashName3(std::string_view str, uint32_t& hashOffset, uint32_t& hashA, uint32_t& hashB) {
  if (str.empty()) {
    hashOffset = hashA = hashB = 0;
    return;
  }
  const uint32_t* t0 = xcrypt_detail::kTable.data() + XCRYPT_HASH_0;
  const uint32_t* t1 = xcrypt_detail::kTable.data() + XCRYPT_HASH_1;
  const uint32_t* t2 = xcrypt_detail::kTable.data() + XCRYPT_HASH_2;
  uint32_t s0 = 0x7FED7FED, r0 = 0xEEEEEEEE;
  uint32_t s1 = 0x7FED7FED, r1 = 0xEEEEEEEE;
  uint32_t s2 = 0x7FED7FED, r2 = 0xEEEEEEEE;
  for (unsigned char b : str) {
    uint32_t c = kFold[b];
    s0 = t0[c] ^ (s0 + r0);
    s1 = t1[c] ^ (s1 + r1);
    s2 = t2[c] ^ (s2 + r2);
    r0 = c + s0 + r0 + (r0 << 5) + 3;
    r1 = c + s1 + r1 + (r1 << 5) + 3;
    r2 = c + s2 + r2 + (r2 << 5) + 3;
  }
  hashOffset = s0;
  hashA = s1;
  hashB = s2;
}

void XCrypt::XEncrypt(uint32_t key, std::span<uint8_t> bytes, int32_t cryptLen) { Cipher<true>(key, bytes, cryptLen); }
void XCrypt::XDecrypt(uint32_t key, std::span<uint8_t> bytes, int32_t cryptLen) { Cipher<false>(key, bytes, cryptLen); }
