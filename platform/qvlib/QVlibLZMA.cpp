// LZMA buffers. Layout of a compressed buffer:
//
//   offset  size  content
//   0       8     uint64 little-endian: length of the plain bytes
//   8       13    .lzma ("alone") header: properties, dictionary size, unknown length
//   21      ...   LZMA1 data up to its end marker
//
// The plain length lets the decoder size its output once; the decoder refuses a declared length
// above kLzmaPlainLimit, any stream needing more than kLzmaDecoderMemLimit, and any stream that
// does not end exactly at the declared length.

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/qvlib/QVlib.h"
#include "platform/qvlib/QVlibAlloc.h"

extern "C" {

int32_t qvlib_BufferCompressLZMA(int32_t compressLv, const void* inBytesPtr, int32_t inBytesLen, void** outBytesPtr,
                                 int32_t* outBytesLen) {
  if (outBytesPtr) *outBytesPtr = nullptr;
  if (outBytesLen) *outBytesLen = 0;
  if (outBytesPtr == nullptr || outBytesLen == nullptr || inBytesLen < 0 || (inBytesLen > 0 && !inBytesPtr)) return 0;
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, static_cast<uint32_t>(std::clamp(compressLv, 0, 9)))) return 0;
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&strm, &options) != LZMA_OK) return 0;

  // Worst case of LZMA1 on incompressible data is a little over the input.
  const uint64_t bound = static_cast<uint64_t>(inBytesLen) + static_cast<uint64_t>(inBytesLen) / 32 + 1024;
  if (qvlib::kLzmaPrefix + bound > static_cast<uint64_t>(INT32_MAX)) {
    lzma_end(&strm);
    return 0;
  }
  auto* out = static_cast<uint8_t*>(qvlib::AllocGrowableBuffer(qvlib::kLzmaPrefix + bound));
  if (out == nullptr) {
    lzma_end(&strm);
    return 0;
  }
  const uint64_t plain = static_cast<uint64_t>(inBytesLen);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(plain >> (8 * i));
  strm.next_in = static_cast<const uint8_t*>(inBytesPtr);
  strm.avail_in = static_cast<size_t>(inBytesLen);
  strm.next_out = out + qvlib::kLzmaPrefix;
  strm.avail_out = static_cast<size_t>(bound);
  const lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
  const uint64_t written = strm.total_out;
  lzma_end(&strm);
  if (ret != LZMA_STREAM_END) {
    qvlib::FreeBuffer(out);
    return 0;
  }
  *outBytesPtr = out;
  *outBytesLen = static_cast<int32_t>(qvlib::kLzmaPrefix + written);
  return 1;
}

int32_t qvlib_BufferDecompressLZMA(const void* inBytesPtr, int32_t inBytesLen, void** outBytesPtr,
                                   int32_t* outBytesLen) {
  if (outBytesPtr) *outBytesPtr = nullptr;
  if (outBytesLen) *outBytesLen = 0;
  if (outBytesPtr == nullptr || outBytesLen == nullptr || inBytesPtr == nullptr || inBytesLen <= qvlib::kLzmaPrefix)
    return 0;
  const auto* in = static_cast<const uint8_t*>(inBytesPtr);
  uint64_t plain = 0;
  for (int i = 0; i < 8; ++i) plain |= static_cast<uint64_t>(in[i]) << (8 * i);
  if (plain > qvlib::kLzmaPlainLimit || plain > static_cast<uint64_t>(INT32_MAX)) return 0;

  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&strm, qvlib::kLzmaDecoderMemLimit) != LZMA_OK) return 0;
  // One spare byte: a stream that would produce more than it declared is caught, not truncated.
  auto* out = static_cast<uint8_t*>(qvlib::AllocGrowableBuffer(static_cast<size_t>(plain) + 1));
  if (out == nullptr) {
    lzma_end(&strm);
    return 0;
  }
  strm.next_in = in + qvlib::kLzmaPrefix;
  strm.avail_in = static_cast<size_t>(inBytesLen - qvlib::kLzmaPrefix);
  strm.next_out = out;
  strm.avail_out = static_cast<size_t>(plain) + 1;
  const lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
  const uint64_t produced = strm.total_out;
  lzma_end(&strm);
  if (ret != LZMA_STREAM_END || produced != plain) {
    qvlib::FreeBuffer(out);
    return 0;
  }
  *outBytesPtr = out;
  *outBytesLen = static_cast<int32_t>(plain);
  return 1;
}

}  // extern "C"
