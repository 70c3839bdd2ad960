/*
 * Reads, writes, copies and builds the 108-byte head of a pak file. ReadPakFileHead checks the
 * logo first and then takes the fields in exactly the order in which WritePakFileHead puts them
 * out, so a change to one needs the same change in the other. CopyPakFileHead duplicates a head in
 * memory, while BuildPakVersion derives the head of a new archive with an empty index from an
 * existing one.
 */
#include "pak/XPakFileHead.h"

#include "foundation/XLog.h"
#include "foundation/XStream.h"
#include "pak/XPakIndex.h"

namespace {

// Exactly `n` bytes as characters, one byte each (a short stream is an end-of-stream error).
std::string ReadFixedChars(XStream& stream, int32_t n) {
  XBytes bytes = stream.ReadBytes(n);
  if (static_cast<int32_t>(bytes.size()) != n) throw XEndOfStreamError();
  return std::string(bytes.begin(), bytes.end());
}

// Exactly `n` bytes of `text`, cut or zero-filled, so the head keeps its 108 bytes.
void WriteFixedChars(XStream& stream, const std::string& text, size_t n) {
  XBytes bytes(n, 0);
  for (size_t i = 0; i < n && i < text.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  stream.WriteBytes(bytes);
}

}  // namespace

bool XPakFileHead::ReadFileLogo(XStream& stream) {
  fileLogo = ReadFixedChars(stream, FILE_LOGO_LENGTH);
  // The string is 32 bytes long here, so position 8 lies inside it. FILE_LOGO_WORK has "XXXX" at
  // bytes 8..11, so a file still being written is turned away.
  if (fileLogo.compare(FILE_LOGO_POS, 4, "XPAK") != 0) {
    XLog::LogError("fileLogo err");
    return false;
  }
  return true;
}

bool XPakFileHead::ReadPakFileHead(XStream& stream) {
  if (!ReadFileLogo(stream)) return false;
  fileVersion = stream.ReadUInt32();
  fileFlag = stream.ReadUInt32();
  osLogo = ReadFixedChars(stream, OS_LOGO_SIZE);
  ReadPakVersionStream(stream);
  indexOffset = stream.ReadInt64();
  indexCount = stream.ReadInt32();
  dataOffset = stream.ReadInt64();
  dataLength = stream.ReadInt64();
  return true;
}

void XPakFileHead::WritePakFileHead(XStream& stream) const {
  WriteFixedChars(stream, fileLogo, FILE_LOGO_LENGTH);
  stream.WriteUInt32(fileVersion);
  stream.WriteUInt32(fileFlag);
  WriteFixedChars(stream, osLogo, OS_LOGO_SIZE);
  WritePakVersionStream(stream);
  stream.WriteInt64(indexOffset);
  stream.WriteInt32(indexCount);
  stream.WriteInt64(dataOffset);
  stream.WriteInt64(dataLength);
}

void XPakFileHead::CopyPakFileHead(const XPakFileHead& that) {
  CopyPakVersion(that);
  fileLogo = that.fileLogo;
  fileVersion = that.fileVersion;
  fileFlag = that.fileFlag;
  osLogo = that.osLogo;
  indexOffset = that.indexOffset;
  indexCount = that.indexCount;
  dataOffset = that.dataOffset;
  dataLength = that.dataLength;
}

void XPakFileHead::BuildPakVersion(const XPakFileHead& that, int32_t inPakFileId, int32_t inPakCnt,
                                   int32_t inPakBlockCnt, int32_t inPakPartId) {
  fileLogo = that.fileLogo;
  fileVersion = that.fileVersion;
  fileFlag = that.fileFlag;
  osLogo = that.osLogo;
  // Must come before AddPakVersion: copied afterwards, the version fields of `that` would
  // overwrite the new ones.
  CopyPakVersion(that);
  AddPakVersion(inPakFileId, inPakCnt, inPakBlockCnt, inPakPartId, std::nullopt);
  indexCount = 0;
  indexOffset = XPAK_FILE_HEAD_LENGTH;
  // Leaves room for the reserved records: 10 blocks give 108 + 10 * 44 = 548, a negative count
  // gives 108. The cast keeps the product in 64 bits.
  dataOffset = XPAK_FILE_HEAD_LENGTH + static_cast<int64_t>(inPakBlockCnt < 0 ? 0 : inPakBlockCnt) *
                                           XPakIndex::XPAK_INDEX_LENGTH;
  dataLength = 0;
}
