// The 36-byte version block of a pak head (offsets 44..79 of the head).
#include "foundation/XStream.h"
#include "pak/XVersion.h"

// Nine fields of 4 bytes make the 36. They carry no tags, so this order and that of
// ReadPakVersionStream must stay the same.
void XPakVersion::WritePakVersionStream(XStream& stream) const {
  stream.WriteInt32(major);
  stream.WriteInt32(minor);
  stream.WriteInt32(build);
  stream.WriteInt32(revision);
  stream.WriteUInt32(buildtimestamp);
  stream.WriteInt32(pakFileId);
  stream.WriteInt32(pakFileCnt);
  stream.WriteInt32(pakBlockCnt);
  stream.WriteInt32(pakPartId);
}

void XPakVersion::ReadPakVersionStream(XStream& stream) {
  major = stream.ReadInt32();
  minor = stream.ReadInt32();
  build = stream.ReadInt32();
  revision = stream.ReadInt32();
  const uint32_t stamp = stream.ReadUInt32();
  pakFileId = stream.ReadInt32();
  pakFileCnt = stream.ReadInt32();
  pakBlockCnt = stream.ReadInt32();
  pakPartId = stream.ReadInt32();
  // The stamp goes through SetBuildTime instead of straight into the field, after the other eight
  // are read.
  SetBuildTime(stamp);
}
