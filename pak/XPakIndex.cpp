/*
 * Converts one pak index record to and from its 44 stored bytes, reading and writing the fields in
 * the same order, and copies a record's contents between objects.
 */
#include "pak/XPakIndex.h"

#include "foundation/XStream.h"

void XPakIndex::ReadPakIndex(XStream& stream) {
  ReadHashName(stream);
  fileId = stream.ReadInt32();
  blockOffset = stream.ReadInt64();
  blockLength = stream.ReadInt32();
  XBytes md5 = stream.ReadBytes(static_cast<int32_t>(blockMd5Bytes.size()));
  // A short MD5 would leave old bytes at the end of the array, so it counts as end of stream.
  if (md5.size() != blockMd5Bytes.size()) throw XEndOfStreamError();
  std::copy(md5.begin(), md5.end(), blockMd5Bytes.begin());
}

void XPakIndex::WritePakIndex(XStream& stream) const {
  WriteHashName(stream);
  stream.WriteInt32(fileId);
  stream.WriteInt64(blockOffset);
  stream.WriteInt32(blockLength);
  stream.WriteBytes(blockMd5Bytes);
}

void XPakIndex::Copy(const XPakIndex& that) {
  hashOffset = that.hashOffset;
  hashA = that.hashA;
  hashB = that.hashB;
  fileId = that.fileId;
  blockOffset = that.blockOffset;
  blockLength = that.blockLength;
  blockMd5Bytes = that.blockMd5Bytes;
}
