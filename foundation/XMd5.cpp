/*
 * Computes MD5 digests of memory, text and files and converts them to and from hexadecimal.
 * XMd5Context takes input in pieces of arbitrary size, hands whole 64-byte blocks to Md5Blocks and
 * holds the remainder until the next call; Final adds the padding and yields the 16 bytes. The
 * in-memory helpers go through Digest and the file ones through DigestFile, both of which run one
 * context from start to finish. Failures while digesting a file reach the caller as XMd5Error.
 */
#include "foundation/XMd5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace {

// MD5 reads words low byte first, hence the swap on big-endian hosts; memcpy allows p to be
// unaligned, as the caller's data may be.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline void Store32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

// The four rounds of RFC 1321. Each step adds the message word and constant before the round
// function, so that part does not wait for the previous step's result; G is written as a sum of
// two disjoint masks for the same reason.
#define MD5_F(a, b, c, d, x, t, s)       \
  a += (x) + (t) + ((d) ^ ((b) & ((c) ^ (d)))); \
  a = std::rotl(a, s) + (b)
#define MD5_G(a, b, c, d, x, t, s)     \
  a += (x) + (t) + ((c) & ~(d));       \
  a += (b) & (d);                      \
  a = std::rotl(a, s) + (b)
#define MD5_H(a, b, c, d, x, t, s)   \
  a += (x) + (t) + ((b) ^ (c) ^ (d)); \
  a = std::rotl(a, s) + (b)
#define MD5_I(a, b, c, d, x, t, s)     \
  a += (x) + (t) + ((c) ^ ((b) | ~(d))); \
  a = std::rotl(a, s) + (b)

// Folds blocks * 64 readable bytes at p into state in place. Callers must keep back a partial
// block, as no remainder is handled here.
void Md5Blocks(uint32_t state[4], const uint8_t* p, size_t blocks) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blocks > 0; --blocks, p += 64) {
    const uint32_t x0 = Load32(p), x1 = Load32(p + 4), x2 = Load32(p + 8), x3 = Load32(p + 12);
    const uint32_t x4 = Load32(p + 16), x5 = Load32(p + 20), x6 = Load32(p + 24), x7 = Load32(p + 28);
    const uint32_t x8 = Load32(p + 32), x9 = Load32(p + 36), x10 = Load32(p + 40), x11 = Load32(p + 44);
    const uint32_t x12 = Load32(p + 48), x13 = Load32(p + 52), x14 = Load32(p + 56), x15 = Load32(p + 60);
    const uint32_t aa = a, bb = b, cc = c, dd = d;

    // The values stay in their variables while the roles rotate: each call names the one to change
    // first, and after four steps the order is a, b, c, d again.
    MD5_F(a, b, c, d, x0, 0xd76aa478, 7);
    MD5_F(d, a, b, c, x1, 0xe8c7b756, 12);
    MD5_F(c, d, a, b, x2, 0x242070db, 17);
    MD5_F(b, c, d, a, x3, 0xc1bdceee, 22);
    MD5_F(a, b, c, d, x4, 0xf57c0faf, 7);
    MD5_F(d, a, b, c, x5, 0x4787c62a, 12);
    MD5_F(c, d, a, b, x6, 0xa8304613, 17);
    MD5_F(b, c, d, a, x7, 0xfd469501, 22);
    MD5_F(a, b, c, d, x8, 0x698098d8, 7);
    MD5_F(d, a, b, c, x9, 0x8b44f7af, 12);
    MD5_F(c, d, a, b, x10, 0xffff5bb1, 17);
    MD5_F(b, c, d, a, x11, 0x895cd7be, 22);
    MD5_F(a, b, c, d, x12, 0x6b901122, 7);
    MD5_F(d, a, b, c, x13, 0xfd987193, 12);
    MD5_F(c, d, a, b, x14, 0xa679438e, 17);
    MD5_F(b, c, d, a, x15, 0x49b40821, 22);

    // The word order changes per round: here the index goes up by 5 modulo 16 (1, 6, 11, 0), in
    // the next round by 3 from 5, and in the last by 7 from 0.
    MD5_G(a, b, c, d, x1, 0xf61e2562, 5);
    MD5_G(d, a, b, c, x6, 0xc040b340, 9);
    MD5_G(c, d, a, b, x11, 0x265e5a51, 14);
    MD5_G(b, c, d, a, x0, 0xe9b6c7aa, 20);
    MD5_G(a, b, c, d, x5, 0xd62f105d, 5);
    MD5_G(d, a, b, c, x10, 0x02441453, 9);
    MD5_G(c, d, a, b, x15, 0xd8a1e681, 14);
    MD5_G(b, c, d, a, x4, 0xe7d3fbc8, 20);
    MD5_G(a, b, c, d, x9, 0x21e1cde6, 5);
    MD5_G(d, a, b, c, x14, 0xc33707d6, 9);
    MD5_G(c, d, a, b, x3, 0xf4d50d87, 14);
    MD5_G(b, c, d, a, x8, 0x455a14ed, 20);
    MD5_G(a, b, c, d, x13, 0xa9e3e905, 5);
    MD5_G(d, a, b, c, x2, 0xfcefa3f8, 9);
    MD5_G(c, d, a, b, x7, 0x676f02d9, 14);
    MD5_G(b, c, d, a, x12, 0x8d2a4c8a, 20);

    MD5_H(a, b, c, d, x5, 0xfffa3942, 4);
    MD5_H(d, a, b, c, x8, 0x8771f681, 11);
    MD5_H(c, d, a, b, x11, 0x6d9d6122, 16);
    MD5_H(b, c, d, a, x14, 0xfde5380c, 23);
    MD5_H(a, b, c, d, x1, 0xa4beea44, 4);
    MD5_H(d, a, b, c, x4, 0x4bdecfa9, 11);
    MD5_H(c, d, a, b, x7, 0xf6bb4b60, 16);
    MD5_H(b, c, d, a, x10, 0xbebfbc70, 23);
    MD5_H(a, b, c, d, x13, 0x289b7ec6, 4);
    MD5_H(d, a, b, c, x0, 0xeaa127fa, 11);
    MD5_H(c, d, a, b, x3, 0xd4ef3085, 16);
    MD5_H(b, c, d, a, x6, 0x04881d05, 23);
    MD5_H(a, b, c, d, x9, 0xd9d4d039, 4);
    MD5_H(d, a, b, c, x12, 0xe6db99e5, 11);
    MD5_H(c, d, a, b, x15, 0x1fa27cf8, 16);
    MD5_H(b, c, d, a, x2, 0xc4ac5665, 23);

    MD5_I(a, b, c, d, x0, 0xf4292244, 6);
    MD5_I(d, a, b, c, x7, 0x432aff97, 10);
    MD5_I(c, d, a, b, x14, 0xab9423a7, 15);
    MD5_I(b, c, d, a, x5, 0xfc93a039, 21);
    MD5_I(a, b, c, d, x12, 0x655b59c3, 6);
    MD5_I(d, a, b, c, x3, 0x8f0ccc92, 10);
    MD5_I(c, d, a, b, x10, 0xffeff47d, 15);
    MD5_I(b, c, d, a, x1, 0x85845dd1, 21);
    MD5_I(a, b, c, d, x8, 0x6fa87e4f, 6);
    MD5_I(d, a, b, c, x15, 0xfe2ce6e0, 10);
    MD5_I(c, d, a, b, x6, 0xa3014314, 15);
    MD5_I(b, c, d, a, x13, 0x4e0811a1, 21);
    MD5_I(a, b, c, d, x4, 0xf7537e82, 6);
    MD5_I(d, a, b, c, x11, 0xbd3af235, 10);
    MD5_I(c, d, a, b, x2, 0x2ad7d2bb, 15);
    MD5_I(b, c, d, a, x9, 0xeb86d391, 21);

    // Adding the values from before the block chains the blocks together, so the next one starts
    // from this result.
    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

constexpr char kHex[] = "0123456789abcdef";

// Takes both letter cases, though md5Format writes lower case; -1 marks a character that is no
// digit, and md5StringToBytes tests for it.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digest of a whole file, read in large chunks. System failures are std::system_error.
std::array<uint8_t, 16> DigestFile(std::string_view file) {
  // A string_view need not end in a zero byte, which open requires.
  std::string path(file);
  // Read access is all a digest needs.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Could not open file '" + path + "'");
  // Closes the descriptor on return and on every throw below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Opening a directory for reading can succeed, so it is turned down here with the message of a
  // failed open instead of failing later in read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    throw std::system_error(EISDIR, std::generic_category(), "Could not open file '" + path + "'");
  }
  constexpr size_t kChunk = 1 << 20;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
  XMd5Context context;
  for (;;) {
    ssize_t n = ::read(fd, buffer.get(), kChunk);
    if (n < 0) {
      // A signal came before any data was read, so repeating the call loses nothing.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "Could not read file '" + path + "'");
    }
    if (n == 0) break;
    context.Update(buffer.get(), static_cast<size_t>(n));
  }
  return context.Final();
}

}  // namespace

void XMd5Context::Reset() {
  mState[0] = 0x67452301;
  mState[1] = 0xefcdab89;
  mState[2] = 0x98badcfe;
  mState[3] = 0x10325476;
  mLength = 0;
  mBuffered = 0;
}

// Leaves fewer than 64 bytes waiting in mBuffer. With 10 waiting and 150 arriving, 54 complete the
// first block, one more block is read in place and 32 are kept.
void XMd5Context::Update(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  mLength += size;
  if (mBuffered > 0) {
    size_t take = std::min(size, 64 - mBuffered);
    std::memcpy(mBuffer + mBuffered, p, take);
    mBuffered += take;
    p += take;
    size -= take;
    if (mBuffered < 64) return;
    Md5Blocks(mState, mBuffer, 1);
    mBuffered = 0;
  }
  size_t blocks = size / 64;
  if (blocks) Md5Blocks(mState, p, blocks);  // straight from the caller's bytes
  p += blocks * 64;
  size -= blocks * 64;
  if (size) std::memcpy(mBuffer, p, size);
  mBuffered = size;
}

std::array<uint8_t, 16> XMd5Context::Final() {
  uint64_t bits = mLength * 8;
  uint8_t pad[72] = {0x80};
  // Pads to 56 bytes modulo 64 so that the 8 length bytes end a block: 3 waiting bytes get 53,
  // while 60 leave no room for the length, get 60 and spill into another block. The largest case,
  // 56 waiting, needs 64 of pad's 72.
  size_t padLen = (mBuffered < 56 ? 56 : 120) - mBuffered;
  uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  // Update counts the padding too, so bits is taken beforehand and the message length is put back
  // afterwards. mState is not, so Reset must come before another message.
  uint64_t keep = mLength;
  Update(pad, padLen);
  Update(lengthBytes, 8);
  mLength = keep;
  std::array<uint8_t, 16> out;
  for (int i = 0; i < 4; ++i) Store32(out.data() + 4 * i, mState[i]);
  return out;
}

std::array<uint8_t, 16> XMd5::Digest(std::span<const uint8_t> bytes) {
  XMd5Context context;
  context.Update(bytes.data(), bytes.size());
  return context.Final();
}

std::string XMd5::md5FromBytes(std::span<const uint8_t> bytes) { return md5Format(Digest(bytes)); }

XMd5::Bytes XMd5::md5FromBytesToBytes(std::span<const uint8_t> bytes) {
  auto digest = Digest(bytes);
  return Bytes(digest.begin(), digest.end());
}

std::string XMd5::md5FromString(std::string_view source) {
  return md5FromBytes(std::span(reinterpret_cast<const uint8_t*>(source.data()), source.size()));
}

std::string XMd5::md5Format(std::span<const uint8_t> md5Bytes) {
  std::string out(md5Bytes.size() * 2, '0');
  for (size_t i = 0; i < md5Bytes.size(); ++i) {
    // High half first: 0x3f becomes "3f".
    out[2 * i] = kHex[md5Bytes[i] >> 4];
    out[2 * i + 1] = kHex[md5Bytes[i] & 0xF];
  }
  return out;
}

XMd5::Bytes XMd5::md5StringToBytes(std::string_view sMd5) {
  // Characters after the 32nd are ignored.
  if (sMd5.size() < 32) throw std::invalid_argument("md5StringToBytes: fewer than 32 characters");
  Bytes out(16);
  for (size_t k = 0; k < 16; ++k) {
    int hi = HexValue(sMd5[2 * k]), lo = HexValue(sMd5[2 * k + 1]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("md5StringToBytes: not a hexadecimal digit");
    out[k] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return out;
}

bool XMd5::md5Compare(const Bytes* b1, const Bytes* b2) {
  // A null on either side, or on both, counts as unequal.
  return b1 && b2 && md5Compare(std::span<const uint8_t>(*b1), std::span<const uint8_t>(*b2));
}

bool XMd5::md5Compare(std::span<const uint8_t> b1, std::span<const uint8_t> b2) {
  // Two empty inputs are equal; the empty test keeps their possibly null pointers from memcmp.
  return b1.size() == b2.size() && (b1.empty() || std::memcmp(b1.data(), b2.data(), b1.size()) == 0);
}

// The extended-length path prefix is a Windows form and is never put before a path here.
std::string XMd5::md5FromFile(std::string_view file) {
  // An empty path gives an empty text, whereas md5FromFileToBytes tries to open it and throws.
  if (file.empty()) return {};
  try {
    return md5Format(DigestFile(file));
  } catch (const std::exception& e) {
    throw XMd5Error(std::string("md5file() fail, error:") + e.what());
  }
}

XMd5::Bytes XMd5::md5FromFileToBytes(std::string_view file) {
  try {
    auto digest = DigestFile(file);
    return Bytes(digest.begin(), digest.end());
  } catch (const std::exception& e) {
    throw XMd5Error(std::string("md5file() fail, error:") + e.what());
  }
}

bool XMd5::md5CompareFile(std::string_view file1, std::string_view file2) {
  // Two empty paths therefore match, an empty one differs from a readable file, and an unreadable
  // file throws.
  return md5FromFile(file1) == md5FromFile(file2);
}
