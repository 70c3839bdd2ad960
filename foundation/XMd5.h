#pragma once
// XMd5: MD5 digests (RFC 1321) of bytes, texts and files, as 16 bytes or 32 lower-case hex
// characters. Every call has its own state; all may run on any thread at once.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Incremental MD5.
class XMd5Context {
 public:
  XMd5Context() { Reset(); }
  void Reset();
  void Update(const void* data, size_t size);
  std::array<uint8_t, 16> Final();

 private:
  uint32_t mState[4];
  uint64_t mLength = 0;  // bytes so far
  uint8_t mBuffer[64];
  size_t mBuffered = 0;
};

// The failure of a file digest: "md5file() fail, error:" followed by the cause.
class XMd5Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XMd5 {
 public:
  using Bytes = std::vector<uint8_t>;

  static std::array<uint8_t, 16> Digest(std::span<const uint8_t> bytes);

  static std::string md5FromBytes(std::span<const uint8_t> bytes);
  static Bytes md5FromBytesToBytes(std::span<const uint8_t> bytes);
  static std::string md5FromString(std::string_view source);
  static std::string md5Format(std::span<const uint8_t> md5Bytes);
  // Characters 2k and 2k+1 as the hex byte k (either case); fewer than 32 characters or a
  // non-hex digit is std::invalid_argument.
  static Bytes md5StringToBytes(std::string_view sMd5);

  // Both present, equal length, equal bytes.
  static bool md5Compare(const Bytes* b1, const Bytes* b2);
  static bool md5Compare(std::span<const uint8_t> b1, std::span<const uint8_t> b2);
  // Exact text equality; two missing texts are equal.
  static bool md5Compare(const std::optional<std::string>& s1, const std::optional<std::string>& s2) {
    return s1 == s2;
  }

  // The empty path answers the empty text. Failures are XMd5Error.
  static std::string md5FromFile(std::string_view file);
  static Bytes md5FromFileToBytes(std::string_view file);
  static bool md5CompareFile(std::string_view file1, std::string_view file2);
};
