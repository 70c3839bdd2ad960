/*
 * Turns a bundle into a stored block and back. Writing enciphers the start of the bundle first and
 * compresses the result; reading parses the block, decompresses, then deciphers, in just the
 * reverse order. ParseBlock does the checking for ReadPakBlockBytes and WriteLocalPakBlockBytes
 * and hands out a view into the caller's bytes, which must stay alive while the view is used. The
 * bundle name inside the block is also passed to the cipher, so name and data have to stay
 * together.
 */
#include "pak/XPakFileBlock.h"

#include <algorithm>
#include <cstring>

#include "foundation/XLog.h"
#include "pak/QVlibWrap.h"
#include "foundation/XCrypt.h"

namespace {

int32_t ReadI32(const uint8_t* p) { return xstream_detail::FromLittle<int32_t>(p); }
uint32_t ReadU32(const uint8_t* p) { return xstream_detail::FromLittle<uint32_t>(p); }

// Stored string with a zero end starting at `pos`, padded to a multiple of 4 from the block's
// start. Answers the position behind it, or 0 when it does not fit; `len` gets the stored length.
size_t ReadStoredName(std::span<const uint8_t> bytes, size_t pos, int32_t& len, std::string& name) {
  if (bytes.size() - pos < 4) return 0;
  len = ReadI32(bytes.data() + pos);
  pos += 4;
  if (len <= 0) return pos;  // the empty text: no zero byte, no padding
  if (static_cast<uint64_t>(len) > bytes.size() - pos) return 0;
  name = xstream_detail::DecodeUtf8(bytes.data() + pos, static_cast<size_t>(len - 1));
  pos += static_cast<size_t>(len);
  // Rounds up to the next multiple of 4: a name of 4 letters is stored with length 5 at 16, ends
  // at 21 and is padded up to 24. The answer 0 can mean failure, because a valid position lies
  // behind the 4 length bytes.
  pos = (pos + 3) & ~static_cast<size_t>(3);
  return pos <= bytes.size() ? pos : 0;
}

}  // namespace

XPakFileBlock::ParseResult XPakFileBlock::ParseBlock(std::span<const uint8_t> bytes, Parsed& out) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), FILE_LOGO, 4) != 0) return ParseResult::NotBlock;
  if (bytes.size() < 16) return ParseResult::Damaged;
  out.version = ReadU32(bytes.data() + 4);
  out.flags = ReadU32(bytes.data() + 8);
  int32_t nameLen = 0;
  out.name.clear();
  size_t pos = ReadStoredName(bytes, 12, nameLen, out.name);
  if (pos == 0) return ParseResult::Damaged;
  // A block without a name counts as no block, so ReadPakBlockBytes gives the input back
  // unchanged.
  if (out.name.empty()) return ParseResult::NotBlock;
  if (bytes.size() - pos < 8) return ParseResult::Damaged;
  out.cryptLength = ReadI32(bytes.data() + pos);
  const int32_t dataLength = ReadI32(bytes.data() + pos + 4);
  pos += 8;
  if (dataLength < 0 || static_cast<uint64_t>(dataLength) > bytes.size() - pos) return ParseResult::Damaged;
  // cryptLength is not compared with dataLength here, since the data may be compressed and shorter
  // than the enciphered range; ReadPakBlockBytes compares it after decompression.
  if (out.cryptLength < 0) return ParseResult::Damaged;
  out.data = bytes.subspan(pos, static_cast<size_t>(dataLength));
  return ParseResult::Block;
}

XBytes XPakFileBlock::WritePakBlockBytes(const std::string& bundleName, XBytes bundleBytes) {
  uint32_t flags = XPAK_BLOCK_FLAG_NONE;
  int32_t cryptLength = 0;
  if (isEncryptPakBlock) {
    flags |= XPAK_BLOCK_FLAG_ENCRYPT;
    // Always the whole range: a bundle shorter than it cannot be written as an enciphered block,
    // and the cipher's range failure reaches the builder.
    cryptLength = XPAK_BLOCK_CRYPY_SIZE;
    XCrypt::XEncrypt(bundleName, std::span<uint8_t>(bundleBytes), cryptLength);
  }
  // A bundle of 2048 bytes is stored without compression, one of 2049 goes to the compressor. The
  // flag is set only if that succeeds, as readers decide by it whether to decompress.
  if (isCompressPakBlock && bundleBytes.size() > static_cast<size_t>(XPAK_BLOCK_COMPRESS_SIZE)) {
    if (QVlibLZMA::CompressBuffer(bundleBytes, XPAK_BLOCK_COMPRESS_LEVEL)) flags |= XPAK_BLOCK_FLAG_LZMA;
  }
  XStreamWriter writer;
  writer.WriteChars(FILE_LOGO);
  writer.WriteUInt32(FILE_VERSION);
  writer.WriteUInt32(flags);
  writer.WriteString(bundleName, true);
  writer.WriteInt32(cryptLength);
  writer.WriteInt32(static_cast<int32_t>(bundleBytes.size()));
  writer.WriteBytes(bundleBytes);
  return *writer.StreamToBytes();
}

std::optional<XBytes> XPakFileBlock::ReadPakBlockBytes(std::optional<XBytes> inBytes,
                                                       std::optional<std::string>& bundleName) {
  bundleName.reset();
  if (!inBytes || inBytes->size() <= 4) return inBytes;
  Parsed block;
  switch (ParseBlock(*inBytes, block)) {
    case ParseResult::NotBlock:
      return inBytes;
    case ParseResult::Damaged:
      return std::nullopt;
    case ParseResult::Block:
      break;
  }
  bundleName = block.name;
  XBytes data;
  if (IsPakBlockFlag(block.flags, XPAK_BLOCK_FLAG_LZMA)) {
    if (!QVlibLZMA::DecompressBuffer(block.data, data)) {
      XLog::LogError("decompress failed | ", block.name);
      return std::nullopt;
    }
  } else {
    // The data are the tail of the block: move them to the front of the same array.
    const size_t offset = static_cast<size_t>(block.data.data() - inBytes->data());
    const size_t size = block.data.size();
    // Offset and size are taken before this move, because inBytes no longer holds the array
    // afterwards.
    data = std::move(*inBytes);
    // Source and target overlap as soon as the data are longer than the offset, which memcpy does
    // not allow.
    std::memmove(data.data(), data.data() + offset, size);
    data.resize(size);
  }
  if (IsPakBlockFlag(block.flags, XPAK_BLOCK_FLAG_ENCRYPT)) {
    // More enciphered bytes than data is a damaged block: nothing outside the data is touched.
    if (static_cast<size_t>(block.cryptLength) > data.size()) return std::nullopt;
    XCrypt::XDecrypt(block.name, std::span<uint8_t>(data), block.cryptLength);
  }
  return data;
}

std::optional<std::string> XPakFileBlock::ReadPakBlockHead(XStream& stream, uint32_t& fileFlag) {
  fileFlag = 0;
  XBytes logo = stream.ReadBytes(4);
  if (logo.size() != 4 || std::memcmp(logo.data(), FILE_LOGO, 4) != 0) return std::nullopt;
  // The version is read only to step over it to the flags.
  stream.ReadUInt32();
  fileFlag = stream.ReadUInt32();
  return stream.ReadString(true);
}

// Unlike ReadPakBlockBytes this refuses bytes that are not a block. The data stay enciphered and
// cryptLength is carried over, so the result is deciphered under the same name as before.
std::optional<XBytes> XPakFileBlock::WriteLocalPakBlockBytes(const std::optional<XBytes>& blockBytes,
                                                             std::optional<std::string>& bundleName) {
  bundleName.reset();
  if (!blockBytes) return std::nullopt;
  Parsed block;
  if (ParseBlock(*blockBytes, block) != ParseResult::Block) return std::nullopt;
  bundleName = block.name;
  XBytes decompressed;
  std::span<const uint8_t> data = block.data;
  if (IsPakBlockFlag(block.flags, XPAK_BLOCK_FLAG_LZMA)) {
    if (!QVlibLZMA::DecompressBuffer(block.data, decompressed)) {
      XLog::LogError("decompress failed | ", block.name);
      return std::nullopt;
    }
    data = decompressed;
  }
  XStreamWriter writer;
  writer.WriteChars(FILE_LOGO);
  writer.WriteUInt32(block.version);
  // Only the enciphered flag survives: flags 3 become 1 and 2 become 0, since the data written
  // below are no longer compressed.
  writer.WriteUInt32(IsPakBlockFlag(block.flags, XPAK_BLOCK_FLAG_ENCRYPT) ? XPAK_BLOCK_FLAG_ENCRYPT
                                                                          : XPAK_BLOCK_FLAG_NONE);
  writer.WriteString(block.name, true);
  writer.WriteInt32(block.cryptLength);
  writer.WriteInt32(static_cast<int32_t>(data.size()));
  writer.WriteBytes(data);
  return *writer.StreamToBytes();
}
