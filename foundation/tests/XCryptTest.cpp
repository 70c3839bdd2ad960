/*
 * Checks XCrypt's key table, string hashes and block cipher in two ways: against fixed values, and
 * against a second implementation kept here. That reference builds its table once and is shared
 * read-only by the tests. Its cipher works on little-endian words, so a helper swaps the bytes of
 * each word before and after to get the layout XCrypt uses. The tests don't depend on each other
 * or on their order. A change to the table, the folding or the word order shows up as a mismatch
 * with either the constants or the reference.
 */
#include "foundation/XCrypt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The classic MPQ table, hash and block cipher, written from the published algorithm independently
// of XCrypt: little-endian words, upper-case folding unless told otherwise.
struct ClassicMpq {
  // Five blocks of 0x100 entries: Hash takes its type as the offset of a block, and EncryptBlock
  // uses the one at 0x400.
  uint32_t table[0x500];
  ClassicMpq() {
    uint32_t seed = 0x00100001;
    for (uint32_t index1 = 0; index1 < 0x100; ++index1) {
      // One seed runs through the whole table, so the filling order decides the values: the first
      // five entries go to 0, 0x100, 0x200, 0x300 and 0x400, the next five to 1, 0x101 and so on.
      for (uint32_t index2 = index1, i = 0; i < 5; ++i, index2 += 0x100) {
        seed = (seed * 125 + 3) % 0x2AAAAB;
        uint32_t temp1 = (seed & 0xFFFF) << 0x10;
        seed = (seed * 125 + 3) % 0x2AAAAB;
        uint32_t temp2 = seed & 0xFFFF;
        table[index2] = temp1 | temp2;
      }
    }
  }
  // The type plus the folded character must stay below 0x500. Empty text returns the start value
  // 0x7FED7FED, while XCrypt gives 0, so only non-empty text can be compared between the two.
  template <class Fold>
  uint32_t Hash(const std::string& s, uint32_t type, Fold fold) const {
    uint32_t seed1 = 0x7FED7FED, seed2 = 0xEEEEEEEE;
    for (unsigned char ch : s) {
      uint32_t c = fold(ch);
      seed1 = table[type + c] ^ (seed1 + seed2);
      seed2 = c + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
  }
  static uint32_t Upper(unsigned char c) { return static_cast<uint32_t>(std::toupper(c)); }
  // Folds only ASCII capitals and the backslash, so bytes of 0x80 and above, as in UTF-8 names,
  // pass unchanged.
  static uint32_t LowerSlash(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32u : c == '\\' ? uint32_t('/') : c;
  }
  void EncryptBlock(std::vector<uint32_t>& data, uint32_t key) const {
    uint32_t seed = 0xEEEEEEEE;
    for (uint32_t& word : data) {
      seed += table[0x400 + (key & 0xFF)];
      uint32_t ch = word ^ (key + seed);
      key = ((~key << 0x15) + 0x11111111) | (key >> 0x0B);
      // The seed takes in the plain word, which is why the result waits in ch until this step is
      // done.
      seed = word + seed + (seed << 5) + 3;
      word = ch;
    }
  }
};

const ClassicMpq& Classic() {
  static ClassicMpq mpq;
  return mpq;
}

// Ours by the independent form: swap each word's bytes, classic little-endian cipher, swap back.
std::vector<uint8_t> ReferenceEncrypt(std::vector<uint8_t> bytes, uint32_t key) {
  // The division leaves out the last one to three bytes, which are returned as they came.
  std::vector<uint32_t> words(bytes.size() / 4);
  for (size_t k = 0; k < words.size(); ++k) {
    uint32_t le;
    std::memcpy(&le, &bytes[4 * k], 4);
    // On a little-endian host the swap turns the bytes 00 01 02 03 into the word 0x00010203.
    words[k] = __builtin_bswap32(le);
  }
  Classic().EncryptBlock(words, key);
  for (size_t k = 0; k < words.size(); ++k) {
    uint32_t le = __builtin_bswap32(words[k]);
    std::memcpy(&bytes[4 * k], &le, 4);
  }
  return bytes;
}

TEST(XCrypt, TableMatchesThePublishedOne) {
  const auto& t = XCrypt::CryptKeyList();
  EXPECT_EQ(t[0], 0x55C636E2u);
  EXPECT_EQ(t[1], 0x02BE0170u);
  EXPECT_EQ(t[2], 0x584B71D4u);
  EXPECT_EQ(t[0x400], 0x193AA698u);
  // Indexes the reference as well, so XCRYPT_SIZE must not exceed its 0x500 entries.
  for (uint32_t i = 0; i < XCrypt::XCRYPT_SIZE; ++i) ASSERT_EQ(t[i], Classic().table[i]) << i;
  // The reference's classic hash gives the format's well-known table keys.
  EXPECT_EQ(Classic().Hash("(hash table)", 0x300, ClassicMpq::Upper), 0xC3AF3770u);
  EXPECT_EQ(Classic().Hash("(block table)", 0x300, ClassicMpq::Upper), 0xEC83B3A3u);
}

TEST(XCrypt, HashKnownValuesAndFolding) {
  struct Case {
    std::string text;
    uint32_t h0, h1, h2;
  };
  // Within each pair the texts differ only in case or slash direction and must hash alike.
  const Case cases[] = {
      {"abc", 0xD839C6EA, 0xBAF5FCA4, 0x6BD1E100},
      {"ABC", 0xD839C6EA, 0xBAF5FCA4, 0x6BD1E100},
      {"a\\b", 0xA5189BCC, 0xFF731516, 0x87302479},
      {"a/b", 0xA5189BCC, 0xFF731516, 0x87302479},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XCrypt::XHashString(c.text, XCrypt::XCRYPT_HASH_0), c.h0) << c.text;
    EXPECT_EQ(XCrypt::XHashString(c.text, XCrypt::XCRYPT_HASH_1), c.h1) << c.text;
    EXPECT_EQ(XCrypt::XHashString(c.text, XCrypt::XCRYPT_HASH_2), c.h2) << c.text;
    uint32_t o, a, b;
    XCrypt::XHashName3(c.text, o, a, b);
    EXPECT_EQ(o, c.h0);
    EXPECT_EQ(a, c.h1);
    EXPECT_EQ(b, c.h2);
  }
  EXPECT_EQ(XCrypt::XHashString("abc", XCrypt::XCRYPT_HASH_3),
            XCrypt::XHashString("ABC", XCrypt::XCRYPT_HASH_3));
  for (uint32_t type : {0u, 0x100u, 0x200u, 0x300u}) EXPECT_EQ(XCrypt::XHashString("", type), 0u);
  // With type 0x401 the byte 0xFF would index 0x500, one past the table. The byte of "x" would
  // still land inside, at 0x479, so the throw has to come from a check of the type itself.
  EXPECT_THROW(XCrypt::XHashString("x", 0x401), std::invalid_argument);
}

TEST(XCrypt, HashAgreesWithTheClassicFormOnUtf8Bytes) {
  const std::string texts[] = {"ui/main.jet", "Lua\\Game\\Main.lua", "\xE4\xB8\xAD\xE6\x96\x87/Z.png",
                               "0123-_.()"};
  for (const std::string& s : texts) {
    for (uint32_t type : {0u, 0x100u, 0x200u, 0x300u}) {
      EXPECT_EQ(XCrypt::XHashString(s, type), Classic().Hash(s, type, ClassicMpq::LowerSlash)) << s;
    }
  }
  // Without letters or backslashes the classic and our folding agree.
  EXPECT_EQ(XCrypt::XHashString("0123-_.()", 0x300), Classic().Hash("0123-_.()", 0x300, ClassicMpq::Upper));
}

// Every byte value at every position of names of odd and even lengths: the three hashes at once
// are the one-at-a-time ones (the combined form reads its own tables, indexed by raw byte).
TEST(XCrypt, ThreeHashesAtOnceMatchOneAtATimeForEveryByte) {
  for (size_t length = 1; length <= 9; ++length) {
    for (int b = 0; b < 256; ++b) {
      std::string s(length, 'q');
      // The index equals b % length, so the byte moves along the name as b grows: at length 3,
      // byte 65 lands at index 2.
      s[(b + length) % length] = static_cast<char>(b);
      uint32_t o, a, h;
      XCrypt::XHashName3(s, o, a, h);
      ASSERT_EQ(o, XCrypt::XHashString(s, XCrypt::XCRYPT_HASH_0)) << length << " " << b;
      ASSERT_EQ(a, XCrypt::XHashString(s, XCrypt::XCRYPT_HASH_1)) << length << " " << b;
      ASSERT_EQ(h, XCrypt::XHashString(s, XCrypt::XCRYPT_HASH_2)) << length << " " << b;
    }
  }
}

TEST(XCrypt, CipherEqualsSwappedClassicCipher) {
  // The fixed seed gives the same 200 cases on each run, with lengths from 0 to 69, so they
  // needn't be multiples of the word size.
  std::mt19937 rng(1321);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> plain(rng() % 70);
    for (uint8_t& b : plain) b = static_cast<uint8_t>(rng());
    uint32_t key = rng();
    std::vector<uint8_t> ours = plain;
    XCrypt::XEncrypt(key, ours);
    ASSERT_EQ(ours, ReferenceEncrypt(plain, key)) << "length " << plain.size();
    XCrypt::XDecrypt(key, ours);
    ASSERT_EQ(ours, plain);
  }
}

TEST(XCrypt, KnownAnswer) {
  std::vector<uint8_t> bytes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  XCrypt::XEncrypt(0x12345678u, bytes);
  // Eleven bytes hold two whole words, so 08 09 0A at the end stay plain.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x2B, 0x15, 0xC2, 0x11, 0x7A, 0xF4, 0x96, 0x71, 0x08, 0x09, 0x0A}));
  std::vector<uint8_t> named = {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'a', 'k', '!'};
  std::vector<uint8_t> byKey = named;
  XCrypt::XEncrypt("ui/Main.jet", named, -1);
  // A text key works as its XCRYPT_HASH_3 value, and that hash folds case, so the two spellings
  // must give the same bytes.
  XCrypt::XEncrypt(XCrypt::XHashString("UI/main.jet", XCrypt::XCRYPT_HASH_3), byKey, -1);
  EXPECT_EQ(named, byKey);
  EXPECT_EQ(named, (std::vector<uint8_t>{0xA4, 0x8A, 0x00, 0xD7, 0x9D, 0x64, 0x1E, 0x49, 0x6B, 0x21}));
}

TEST(XCrypt, TrailingBytesAndLengths) {
  const std::vector<uint8_t> plain = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> seven(plain.begin(), plain.begin() + 7);
  XCrypt::XEncrypt(99, seven);
  EXPECT_NE(std::vector<uint8_t>(seven.begin(), seven.begin() + 4),
            std::vector<uint8_t>(plain.begin(), plain.begin() + 4));
  // Seven bytes hold one whole word; the three after it must come through untouched.
  EXPECT_EQ(std::vector<uint8_t>(seven.begin() + 4, seven.end()), (std::vector<uint8_t>{5, 6, 7}));
  XCrypt::XDecrypt(99, seven);
  EXPECT_EQ(seven, std::vector<uint8_t>(plain.begin(), plain.begin() + 7));

  std::vector<uint8_t> three = {1, 2, 3};
  XCrypt::XEncrypt(99, three);
  EXPECT_EQ(three, (std::vector<uint8_t>{1, 2, 3}));

  std::vector<uint8_t> part = plain;
  XCrypt::XEncrypt(99, part, 6);  // one whole word, then plain
  EXPECT_EQ(std::vector<uint8_t>(part.begin() + 4, part.end()), (std::vector<uint8_t>{5, 6, 7, 8}));
  // The vector holds 8 bytes, so a length of 9 must be refused rather than cut down.
  EXPECT_THROW(XCrypt::XEncrypt(99, part, 9), std::out_of_range);
}

}  // namespace
