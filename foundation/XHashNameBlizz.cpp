/*
 * Fills a record's hash triple from a name or a stream, and writes it out.
 */
#include "foundation/XHashNameBlizz.h"

#include "foundation/XCrypt.h"
#include "foundation/XStream.h"

void XHashNameBlizz::SetHashName(std::string_view s) {
  if (s.empty()) {
    Clear();
    return;
  }
  XCrypt::XHashName3(s, hashOffset, hashA, hashB);
}

void XHashNameBlizz::WriteHashName(XStream& stream) const {
  // Same order as ReadHashName reads; id is not written, so a record read into keeps its own.
  stream.WriteUInt32(hashOffset);
  stream.WriteUInt32(hashA);
  stream.WriteUInt32(hashB);
}

void XHashNameBlizz::ReadHashName(XStream& stream) {
  // Into locals first: a stream that ends midway leaves the record unchanged.
  uint32_t offset = stream.ReadUInt32();
  uint32_t a = stream.ReadUInt32();
  uint32_t b = stream.ReadUInt32();
  hashOffset = offset;
  hashA = a;
  hashB = b;
}
