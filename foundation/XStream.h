#pragma once
// XStream: the binary reader/writer of the client (pak archives and blocks, the local block index,
// server payloads, HTTP byte collection). Numbers are written little-endian; a stream reads
// little-endian unless SetReadBigEndian(true) was called, which then byte-reverses every 2-, 4- and
// 8-byte number it reads (a stored string's length prefix included).
//
// Stored string (WriteString / ReadString), written at any position p:
//
//   offset   size           content
//   0        4              L, int32: n + 1 with a zero end, n without (n = UTF-8 byte count)
//   4        n              the UTF-8 bytes
//   4 + n    1              0x00, only with a zero end
//   4 + L    0..3           0x11 bytes until the stream position is a multiple of 4
//
// The empty text is the int32 0 alone: no zero byte, no padding. A length read from the data that
// exceeds the bytes left is an end-of-stream error: no allocation follows from it.
//
// Failures are exceptions: XEndOfStreamError for reads past the end, XStreamError for I/O (closed
// stream, bad seek, read limit), std::invalid_argument for caller errors. Nothing here logs.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using XBytes = std::vector<uint8_t>;

enum class XSeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

class XStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XEndOfStreamError : public XStreamError {
 public:
  XEndOfStreamError() : XStreamError("Unable to read beyond the end of the stream.") {}
};

// The underlying streams an XStream works on.
class XIOStream {
 public:
  virtual ~XIOStream() = default;
  virtual int64_t Length() const = 0;
  virtual int64_t Position() const = 0;
  // Seeking before the beginning is an XStreamError; beyond the end is allowed.
  virtual void Seek(int64_t offset, XSeekOrigin origin) = 0;
  // Up to `size` bytes; fewer at the end.
  virtual size_t Read(uint8_t* out, size_t size) = 0;
  virtual void Write(const uint8_t* data, size_t size) = 0;
  virtual void Flush() {}
  virtual void Close() = 0;
};

// An in-memory byte stream: fixed-size over a given array, or growable.
class XMemoryStream final : public XIOStream {
 public:
  XMemoryStream() = default;  // empty, growable
  explicit XMemoryStream(XBytes bytes, bool expandable = false)
      : mData(std::move(bytes)), mExpandable(expandable) {}

  int64_t Length() const override { return static_cast<int64_t>(mData.size()); }
  int64_t Position() const override { return mPosition; }
  void Seek(int64_t offset, XSeekOrigin origin) override;
  size_t Read(uint8_t* out, size_t size) override;
  void Write(const uint8_t* data, size_t size) override {
    if (!mClosed && mExpandable && mPosition == static_cast<int64_t>(mData.size())) {
      mData.insert(mData.end(), data, data + size);  // the usual case: appending
      mPosition += static_cast<int64_t>(size);
      return;
    }
    WriteAt(data, size);
  }
  void Close() override;

  bool IsClosed() const { return mClosed; }
  // The bytes themselves, for the readers' and writers' direct access.
  const XBytes& Data() const { return mData; }
  size_t Left() const {
    return mPosition < static_cast<int64_t>(mData.size()) ? mData.size() - static_cast<size_t>(mPosition) : 0;
  }
  const uint8_t* Cursor() const { return mData.data() + mPosition; }
  void Advance(size_t n) { mPosition += static_cast<int64_t>(n); }

 private:
  void WriteAt(const uint8_t* data, size_t size);

  XBytes mData;
  int64_t mPosition = 0;
  bool mExpandable = true;
  bool mClosed = false;
};

class XEndianConvert {
 public:
  static int16_t SwapInt16(int16_t v) { return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(v))); }
  static uint16_t SwapUInt16(uint16_t v) { return __builtin_bswap16(v); }
  static int32_t SwapInt32(int32_t v) { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(v))); }
  static uint32_t SwapUInt32(uint32_t v) { return __builtin_bswap32(v); }
  static int64_t SwapInt64(int64_t v) { return static_cast<int64_t>(__builtin_bswap64(static_cast<uint64_t>(v))); }
  static uint64_t SwapUInt64(uint64_t v) { return __builtin_bswap64(v); }

  static void ReverseToNumber(int16_t& v) { v = SwapInt16(v); }
  static void ReverseToNumber(uint16_t& v) { v = SwapUInt16(v); }
  static void ReverseToNumber(int32_t& v) { v = SwapInt32(v); }
  static void ReverseToNumber(uint32_t& v) { v = SwapUInt32(v); }
  static void ReverseToNumber(int64_t& v) { v = SwapInt64(v); }
  static void ReverseToNumber(uint64_t& v) { v = SwapUInt64(v); }
  static void ReverseToNumber(float& v) { v = std::bit_cast<float>(SwapUInt32(std::bit_cast<uint32_t>(v))); }
  static void ReverseToNumber(double& v) { v = std::bit_cast<double>(SwapUInt64(std::bit_cast<uint64_t>(v))); }
};

namespace xstream_detail {

// Little-endian bytes <-> numbers, whatever the processor's order.
template <class T>
T FromLittle(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) XEndianConvert::ReverseToNumber(v);
  return v;
}
template <class T>
void ToLittle(T v, uint8_t* p) {
  if constexpr (std::endian::native == std::endian::big) XEndianConvert::ReverseToNumber(v);
  std::memcpy(p, &v, sizeof(T));
}

// The text of UTF-8 bytes, each invalid sequence replaced by U+FFFD.
std::string DecodeUtf8(const uint8_t* data, size_t size);
// Decodes one character; answers the bytes it took (at least 1 when size > 0), U+FFFD when invalid.
size_t DecodeOne(const uint8_t* data, size_t size, char32_t& out);
void AppendUtf8(std::string& out, char32_t c);
// One byte per character of UTF-8 text: ASCII as is, any other character (or broken sequence) "?".
XBytes AsciiBytes(std::string_view chars);

}  // namespace xstream_detail

class XStream {
 public:
  static constexpr int32_t ReadStrToZero_DefaultSize = 256;

  virtual ~XStream() = default;
  XStream(const XStream&) = delete;
  XStream& operator=(const XStream&) = delete;

  virtual void Dispose() {}
  virtual std::shared_ptr<XIOStream> GetStream() { return nullptr; }
  virtual int64_t GetLength() { return 0; }
  virtual int64_t GetPosition() { return 0; }
  virtual int64_t GetLeftReadLength() { return 0; }
  virtual void Seek(int64_t offset, XSeekOrigin origin) {
    (void)offset;
    (void)origin;
  }
  virtual void SeekToBegin(int32_t offset) { (void)offset; }
  virtual void SeekToEnd(int32_t offset) { (void)offset; }
  virtual std::optional<XBytes> StreamToBytes() { return std::nullopt; }
  virtual void Flush() {}
  virtual std::optional<XBytes> ReadToEnd() { return std::nullopt; }

  virtual uint8_t ReadByte() { return 0; }
  virtual XBytes ReadBytes(int32_t len) {
    (void)len;
    return {};
  }
  virtual char32_t ReadChar() { return 0; }
  // `len` characters as UTF-8 text.
  virtual std::string ReadChars(int32_t len) {
    (void)len;
    return {};
  }
  virtual bool ReadBoolean() { return false; }
  virtual float ReadSingle() { return 0; }
  virtual double ReadDouble() { return 0; }
  virtual int16_t ReadInt16() { return 0; }
  virtual uint16_t ReadUInt16() { return 0; }
  virtual int32_t ReadInt32() { return 0; }
  virtual uint32_t ReadUInt32() { return 0; }
  virtual int64_t ReadInt64() { return 0; }
  virtual uint64_t ReadUInt64() { return 0; }

  virtual void WriteByte(uint8_t v) { (void)v; }
  virtual void WriteBytes(std::span<const uint8_t> bytes) { (void)bytes; }
  virtual void WriteBytes(std::span<const uint8_t> bytes, int32_t index, int32_t count) {
    (void)bytes;
    (void)index;
    (void)count;
  }
  // The character's 16-bit code unit, 2 bytes little-endian.
  virtual void WriteChar(char16_t v) { (void)v; }
  // One byte per character of the UTF-8 text: ASCII as is, any other character "?".
  virtual void WriteChars(std::string_view chars) { (void)chars; }
  virtual void WriteBoolean(bool v) { (void)v; }
  virtual void WriteSingle(float v) { (void)v; }
  virtual void WriteDouble(double v) { (void)v; }
  virtual void WriteInt32(int32_t v) { (void)v; }
  virtual void WriteUInt32(uint32_t v) { (void)v; }
  virtual void WriteInt64(int64_t v) { (void)v; }
  virtual void WriteUInt64(uint64_t v) { (void)v; }

  virtual std::string ReadString(bool endZero);
  virtual void WriteString(std::string_view v, bool endZero);
  // Bytes up to a zero byte (consumed), at most readLenLimit of them; none when nothing was read.
  virtual std::optional<std::string> ReadStrToZero(int32_t readLenLimit);
  static std::optional<std::string> ReadStrToZero(XStream& reader, int32_t readLenLimit);

  // A stream over the caller's stream, left open on Dispose: a reader over an in-memory stream, a
  // file stream over a file; none for a missing stream or any other kind.
  static std::unique_ptr<XStream> NewStreamByInput(const std::shared_ptr<XIOStream>& stream);

  // 1 = from the current position, 2 = from the end, anything else = from the beginning.
  static XSeekOrigin IntToSeekOrigin(int32_t seekFrom) {
    return seekFrom == 1 ? XSeekOrigin::Current : seekFrom == 2 ? XSeekOrigin::End : XSeekOrigin::Begin;
  }
  void SetReadBigEndian(bool bigEndian) { mReadBigEndian = bigEndian; }
  bool IsReadBigEndian() const { return mReadBigEndian; }

  // Align the stream position (from the start of the underlying stream) to a multiple of `size`:
  // reading discards, writing adds 0x11 bytes.
  void ReadAlign(int32_t size);
  void WriteAlign(int32_t size);

 protected:
  XStream() = default;

  bool mWeakStream = false;
  bool mReadBigEndian = false;
};

// Reads a byte array or a caller's in-memory stream.
class XStreamReader : public XStream {
 public:
  XStreamReader();  // an empty stream
  explicit XStreamReader(XBytes bytes);
  XStreamReader(const uint8_t* data, size_t size);
  // Wraps the caller's stream at its current position; Dispose leaves it open.
  explicit XStreamReader(std::shared_ptr<XMemoryStream> stream);

  void Dispose() override;
  std::shared_ptr<XIOStream> GetStream() override { return mMemoryStream; }
  int64_t GetLength() override { return Stream().Length(); }
  int64_t GetPosition() override { return Stream().Position(); }
  int64_t GetLeftReadLength() override { return Stream().Length() - Stream().Position(); }
  void Seek(int64_t offset, XSeekOrigin origin) override { Stream().Seek(offset, origin); }
  void SeekToBegin(int32_t offset) override { Stream().Seek(offset, XSeekOrigin::Begin); }
  void SeekToEnd(int32_t offset) override { Stream().Seek(offset, XSeekOrigin::End); }
  std::optional<XBytes> StreamToBytes() override { return Stream().Data(); }
  std::optional<XBytes> ReadToEnd() override;

  uint8_t ReadByte() final;
  // Up to `len` bytes: fewer, possibly none, when the stream ends first.
  XBytes ReadBytes(int32_t len) final;
  char32_t ReadChar() final;
  std::string ReadChars(int32_t len) final;
  bool ReadBoolean() final { return ReadByte() != 0; }
  float ReadSingle() final { return ReadNumber<float>(); }
  double ReadDouble() final { return ReadNumber<double>(); }
  int16_t ReadInt16() final { return ReadNumber<int16_t>(); }
  uint16_t ReadUInt16() final { return ReadNumber<uint16_t>(); }
  int32_t ReadInt32() final { return ReadNumber<int32_t>(); }
  uint32_t ReadUInt32() final { return ReadNumber<uint32_t>(); }
  int64_t ReadInt64() final { return ReadNumber<int64_t>(); }
  uint64_t ReadUInt64() final { return ReadNumber<uint64_t>(); }

  std::string ReadString(bool endZero) override;

 protected:
  XMemoryStream& Stream() {
    if (!mMemoryStream || mMemoryStream->IsClosed()) throw XStreamError("Cannot access a closed stream.");
    return *mMemoryStream;
  }

  template <class T>
  T ReadNumber() {
    XMemoryStream& s = Stream();
    if (s.Left() < sizeof(T)) throw XEndOfStreamError();
    T v = xstream_detail::FromLittle<T>(s.Cursor());
    s.Advance(sizeof(T));
    if (mReadBigEndian) XEndianConvert::ReverseToNumber(v);
    return v;
  }

  std::shared_ptr<XMemoryStream> mMemoryStream;
};

// Builds a byte array in a growable in-memory stream.
class XStreamWriter : public XStream {
 public:
  XStreamWriter();

  void Dispose() override;
  std::shared_ptr<XIOStream> GetStream() override { return mMemoryStream; }
  int64_t GetLength() override { return Stream().Length(); }
  int64_t GetPosition() override { return Stream().Position(); }
  int64_t GetLeftReadLength() override { return Stream().Length() - Stream().Position(); }
  void Seek(int64_t offset, XSeekOrigin origin) override { Stream().Seek(offset, origin); }
  void SeekToBegin(int32_t offset) override { Stream().Seek(offset, XSeekOrigin::Begin); }
  void SeekToEnd(int32_t offset) override { Stream().Seek(offset, XSeekOrigin::End); }
  std::optional<XBytes> StreamToBytes() override { return Stream().Data(); }
  void Flush() override {}

  void WriteByte(uint8_t v) final { Put(&v, 1); }
  void WriteBytes(std::span<const uint8_t> bytes) final { Put(bytes.data(), bytes.size()); }
  void WriteBytes(std::span<const uint8_t> bytes, int32_t index, int32_t count) final;
  void WriteChar(char16_t v) final { WriteNumber(static_cast<uint16_t>(v)); }
  void WriteChars(std::string_view chars) final;
  void WriteBoolean(bool v) final { WriteByte(v ? 1 : 0); }
  void WriteSingle(float v) final { WriteNumber(v); }
  void WriteDouble(double v) final { WriteNumber(v); }
  void WriteInt32(int32_t v) final { WriteNumber(v); }
  void WriteUInt32(uint32_t v) final { WriteNumber(v); }
  void WriteInt64(int64_t v) final { WriteNumber(v); }
  void WriteUInt64(uint64_t v) final { WriteNumber(v); }

  // The bytes written so far, without a copy.
  const XBytes& Bytes() { return Stream().Data(); }

 protected:
  XMemoryStream& Stream() {
    if (!mMemoryStream || mMemoryStream->IsClosed()) throw XStreamError("Cannot access a closed stream.");
    return *mMemoryStream;
  }
  void Put(const uint8_t* data, size_t size) { Stream().Write(data, size); }
  template <class T>
  void WriteNumber(T v) {
    uint8_t buf[sizeof(T)];
    xstream_detail::ToLittle(v, buf);
    Put(buf, sizeof(T));
  }

  std::shared_ptr<XMemoryStream> mMemoryStream;
};
