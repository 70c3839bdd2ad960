/*
 * Checks the MD5 functions against known digests and against each other. Text, byte, piecewise and
 * file input must agree on the digest of the same content, so one form serves as the reference for
 * the next. The rest covers hex parsing, the differing null rules of the comparisons, and file
 * errors, using a temporary directory that is removed at the end.
 */
#include "foundation/XMd5.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

TEST(XMd5, Rfc1321Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, hex] : vectors) {
    EXPECT_EQ(XMd5::md5FromString(text), hex) << text;
    EXPECT_EQ(XMd5::md5Format(XMd5::md5FromBytesToBytes(
                  std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))),
              hex);
  }
  EXPECT_EQ(XMd5::md5FromBytes({}), "d41d8cd98f00b204e9800998ecf8427e");
  // A million bytes are exactly 15625 blocks of 64, so the padding needs a block of its own.
  EXPECT_EQ(XMd5::md5FromString(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
  EXPECT_EQ(XMd5::md5FromString("\xE4\xB8\xAD"), "aed1dfbc31703955e64806b799b67645");  // UTF-8 bytes of U+4E2D
}

TEST(XMd5, PiecewiseUpdatesEqualOneShot) {
  // The fixed seed gives the same data and the same cuts on each run.
  std::mt19937 rng(5);
  std::vector<uint8_t> data(5000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  // Padding takes one marker byte and eight length bytes. 55 + 9 = 64 still fits one block, 56
  // needs a second, and 119 and 120 repeat that edge one block later.
  for (size_t length : {0u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 5000u}) {
    std::span<const uint8_t> whole(data.data(), length);
    XMd5Context context;
    size_t at = 0;
    while (at < length) {
      // A piece has 0 to 99 bytes, so empty updates occur too and must change nothing.
      size_t n = std::min<size_t>(rng() % 100, length - at);
      context.Update(data.data() + at, n);
      at += n;
    }
    auto digest = context.Final();
    EXPECT_EQ(XMd5::md5Format(digest), XMd5::md5FromBytes(whole)) << length;
  }
}

TEST(XMd5, HexFormsAndCompare) {
  // Upper-case digits are accepted, and what follows the first 32 characters is ignored.
  auto bytes = XMd5::md5StringToBytes("D41D8CD98F00B204E9800998ECF8427Eignored");
  EXPECT_EQ(XMd5::md5Format(bytes), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_THROW(XMd5::md5StringToBytes("d41d8cd9"), std::invalid_argument);
  EXPECT_THROW(XMd5::md5StringToBytes("z41d8cd98f00b204e9800998ecf8427e"), std::invalid_argument);
  // Takes any length, not just 16 bytes, and keeps the leading zero of 0x0A.
  EXPECT_EQ(XMd5::md5Format(std::vector<uint8_t>{0x0A, 0xFF, 0x00}), "0aff00");

  std::vector<uint8_t> fifteen(bytes.begin(), bytes.end() - 1);
  EXPECT_TRUE(XMd5::md5Compare(&bytes, &bytes));
  EXPECT_FALSE(XMd5::md5Compare(&bytes, &fifteen));
  // Two null byte arrays are not equal, whereas two empty optionals below are.
  EXPECT_FALSE(XMd5::md5Compare(nullptr, nullptr));
  EXPECT_FALSE(XMd5::md5Compare(&bytes, nullptr));
  EXPECT_TRUE(XMd5::md5Compare(std::optional<std::string>{}, std::optional<std::string>{}));
  EXPECT_TRUE(XMd5::md5Compare(std::optional<std::string>("ab"), std::optional<std::string>("ab")));
  EXPECT_FALSE(XMd5::md5Compare(std::optional<std::string>("ab"), std::optional<std::string>("AB")));
}

TEST(XMd5, Files) {
  // The process id keeps parallel runs out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("xmd5-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / "f.bin").string();
  std::string content(3 << 20, 'x');  // spans several read chunks
  content[12345] = 'y';
  {
    // The inner scope closes the stream, so the whole content is on disk before it is hashed.
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  EXPECT_EQ(XMd5::md5FromFile(path), XMd5::md5FromString(content));
  EXPECT_EQ(XMd5::md5Format(XMd5::md5FromFileToBytes(path)), XMd5::md5FromString(content));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);  // read-only is enough
  EXPECT_EQ(XMd5::md5FromFile(path), XMd5::md5FromString(content));
  EXPECT_TRUE(XMd5::md5CompareFile(path, path));

  // An empty path yields an empty text here, while the byte form further down throws for it.
  EXPECT_EQ(XMd5::md5FromFile(""), "");
  EXPECT_TRUE(XMd5::md5CompareFile("", ""));
  try {
    XMd5::md5FromFile((dir / "missing").string());
    FAIL() << "no failure";
  } catch (const XMd5Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
  }
  EXPECT_THROW(XMd5::md5FromFileToBytes(""), XMd5Error);
  EXPECT_THROW(XMd5::md5FromFile(dir.string()), XMd5Error);
  // A long path is used as it is: no Windows extended-length prefix on this platform.
  std::filesystem::path deep = dir;
  while (deep.string().size() < 300) deep /= std::string(40, 'd');
  // The path passes 300 characters through 40-character parts, since a single name that long would
  // exceed common file name limits.
  std::filesystem::create_directories(deep);
  auto longPath = (deep / "long.bin").string();
  {
    std::ofstream out(longPath, std::ios::binary);
    out << "abc";
  }
  EXPECT_EQ(XMd5::md5FromFile(longPath), "900150983cd24fb0d6963f7d28e17f72");
  std::filesystem::remove_all(dir);
}

}  // namespace
