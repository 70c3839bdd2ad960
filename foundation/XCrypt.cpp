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
  if (static_cast<size_t>(cryptLen) > bytes.size())
    throw std::out_of_range("XCrypt: cryptLen beyond the array");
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

// The three name hashes side by side in one 4-lane vector (the fourth lane idles): one chain of
// vector operations per byte instead of three scalar chains. Both tables are indexed by the raw
// byte with the case folding already applied: the byte's three table words, and its folded value
// plus 3 in every lane.
namespace {

using V4 = uint32_t __attribute__((vector_size(16)));

struct alignas(16) Lane4 {
  uint32_t v[4];
};
struct NameHashTables {
  std::array<Lane4, 256> words;
  std::array<Lane4, 256> addends;
};

constexpr NameHashTables BuildNameHashTables() {
  NameHashTables tables{};
  for (uint32_t b = 0; b < 256; ++b) {
    const uint32_t c = kFold[b];
    tables.words[b] = Lane4{{xcrypt_detail::kTable[XCrypt::XCRYPT_HASH_0 + c],
                             xcrypt_detail::kTable[XCrypt::XCRYPT_HASH_1 + c],
                             xcrypt_detail::kTable[XCrypt::XCRYPT_HASH_2 + c], 0}};
    tables.addends[b] = Lane4{{c + 3, c + 3, c + 3, c + 3}};
  }
  return tables;
}
alignas(64) constexpr NameHashTables kNameHash = BuildNameHashTables();

[[gnu::always_inline]] inline void NameHashStep(V4& seed1, V4& seed2, unsigned char b) {
  V4 word, addend;
  std::memcpy(&word, &kNameHash.words[b], sizeof(word));
  std::memcpy(&addend, &kNameHash.addends[b], sizeof(addend));
  // 33 * seed2 + c + 3 is ready when the new seed1 is (the shift and the first add side by side),
  // so the chain from one byte's seed2 to the next is three operations long. The empty asm
  // statements keep the compiler from regrouping the sums, which would make it four.
  V4 plus = seed2 + addend;
#if defined(__GNUC__)
  __asm__("" : "+x"(plus));
#endif
  V4 carry = (seed2 << 5) + plus;
#if defined(__GNUC__)
  __asm__("" : "+x"(carry));
#endif
  seed1 = word ^ (seed1 + seed2);
  seed2 = carry + seed1;
}

[[gnu::always_inline]] inline void NameHashRun(V4& seed1, V4& seed2, const unsigned char* p,
                                               const unsigned char* end) {
  // Two bytes a round: half the loop's own work.
  for (; end - p >= 2; p += 2) {
    NameHashStep(seed1, seed2, p[0]);
    NameHashStep(seed1, seed2, p[1]);
  }
  if (p != end) NameHashStep(seed1, seed2, *p);
}

}  // namespace

void XCrypt::XHashName3(std::string_view str, uint32_t& hashOffset, uint32_t& hashA, uint32_t& hashB) {
  if (str.empty()) {
    hashOffset = hashA = hashB = 0;
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(str.data());
  V4 seed1 = {0x7FED7FED, 0x7FED7FED, 0x7FED7FED, 0x7FED7FED};
  V4 seed2 = {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
  NameHashRun(seed1, seed2, p, p + str.size());
  hashOffset = seed1[0];
  hashA = seed1[1];
  hashB = seed1[2];
}

void XCrypt::XEncrypt(uint32_t key, std::span<uint8_t> bytes, int32_t cryptLen) {
  Cipher<true>(key, bytes, cryptLen);
}
void XCrypt::XDecrypt(uint32_t key, std::span<uint8_t> bytes, int32_t cryptLen) {
  Cipher<false>(key, bytes, cryptLen);
}
