// Arbitrary bytes through the stream reader: the first bytes choose a sequence of reads (numbers in
// either byte order, stored strings with and without the zero end, zero-terminated texts, byte
// counts taken from the data, seeks, characters, hashed names), the rest is the stream.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "foundation/XCrypt.h"
#include "foundation/XHashNameBlizz.h"
#include "foundation/XStream.h"

namespace {

volatile uint64_t gSink;  // keeps every result observable

void Mix(uint64_t& acc, uint64_t v) { acc = (acc ^ v) * 0x100000001B3ull; }

void Step(XStreamReader& r, uint8_t op, uint64_t& acc) {
  switch (op % 18) {
    case 0: Mix(acc, r.ReadByte()); break;
    case 1: Mix(acc, static_cast<uint16_t>(r.ReadInt16())); break;
    case 2: Mix(acc, static_cast<uint32_t>(r.ReadInt32())); break;
    case 3: Mix(acc, r.ReadUInt64()); break;
    case 4: Mix(acc, std::bit_cast<uint64_t>(r.ReadDouble())); break;
    case 5: Mix(acc, r.ReadString(true).size()); break;
    case 6: Mix(acc, r.ReadString(false).size()); break;
    case 7: {
      auto text = r.ReadStrToZero(XStream::ReadStrToZero_DefaultSize);
      Mix(acc, text ? text->size() : 0);
      break;
    }
    case 8: Mix(acc, r.ReadBytes(r.ReadInt32()).size()); break;  // a count from the data
    case 9: Mix(acc, r.ReadChar()); break;
    case 10: Mix(acc, r.ReadChars(r.ReadByte()).size()); break;
    case 11: r.SetReadBigEndian(!r.IsReadBigEndian()); break;
    case 12: r.Seek(static_cast<int8_t>(r.ReadByte()), XStream::IntToSeekOrigin(op / 18)); break;
    case 13: r.ReadAlign(4); break;
    case 14: {
      XHashNameBlizz name;
      name.ReadHashName(r);
      Mix(acc, name.hashOffset ^ name.hashB);
      break;
    }
    case 15: Mix(acc, r.ReadSingle() > 0); break;
    case 16: Mix(acc, static_cast<uint64_t>(r.GetLeftReadLength())); break;
    case 17: {
      auto rest = r.ReadToEnd();
      XCrypt::XDecrypt(static_cast<uint32_t>(acc), *rest);
      Mix(acc, rest->empty() ? 0 : rest->front());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t opCount = data[0] % 48;
  if (opCount > size - 1) opCount = size - 1;
  const uint8_t* ops = data + 1;
  XStreamReader reader(data + 1 + opCount, size - 1 - opCount);
  uint64_t acc = 0;
  for (size_t i = 0; i < opCount; ++i) {
    try {
      Step(reader, ops[i], acc);
    } catch (const XStreamError& e) {  // end of stream, bad seek
      Mix(acc, 1);
    } catch (const std::invalid_argument&) {  // a negative count from the data
      Mix(acc, 2);
    }
  }
  // Then read the rest as a list of stored strings until the data runs out.
  try {
    while (reader.GetLeftReadLength() > 0) Mix(acc, reader.ReadString(true).size());
  } catch (const XStreamError&) {
  }
  gSink = gSink + acc;
  return 0;
}
