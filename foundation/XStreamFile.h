#pragma once
// XStreamFile: XStream over an open file, and XFileStream, the file it reads and writes.
// Numbers are read through three scratch buffers, so a number read allocates nothing; a number
// cut short by the end of the file is an end-of-stream error. ReadBytes(len) answers exactly len
// bytes, zero-filled past the end of the file, and refuses a len beyond the file layer's read limit
// (XFileUtil::XFILE_READ_BYTES_LIMIT).

#include <cstdio>
#include <string>

#include "foundation/XStream.h"

// Open modes and access, numbered as the scripts and callers know them.
enum class XFileMode : int32_t { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum class XFileAccess : int32_t { Read = 1, Write = 2, ReadWrite = 3 };

class XFileStream final : public XIOStream {
 public:
  // Failures to open are std::system_error with the path and the system's reason.
  XFileStream(const std::string& path, XFileMode mode, XFileAccess access);
  ~XFileStream() override;
  XFileStream(const XFileStream&) = delete;
  XFileStream& operator=(const XFileStream&) = delete;

  int64_t Length() const override { return mLength; }
  int64_t Position() const override { return mPosition; }
  void Seek(int64_t offset, XSeekOrigin origin) override;
  size_t Read(uint8_t* out, size_t size) override;
  void Write(const uint8_t* data, size_t size) override;
  void Flush() override;
  void Close() override;

  bool CanRead() const { return mAccess != XFileAccess::Write; }
  bool CanWrite() const { return mAccess != XFileAccess::Read; }
  const std::string& Path() const { return mPath; }

 private:
  enum class LastOp { None, Read, Write };
  std::FILE* File();
  void SwitchTo(LastOp op);

  std::string mPath;
  std::FILE* mFile = nullptr;
  XFileAccess mAccess;
  int64_t mPosition = 0;
  int64_t mLength = 0;
  LastOp mLastOp = LastOp::None;
};

class XStreamFile : public XStream {
 public:
  // Wraps the caller's open file; Dispose leaves it open.
  explicit XStreamFile(std::shared_ptr<XFileStream> fileStream);
  XStreamFile(const std::string& filePath, XFileMode fileMode, XFileAccess fileAccess);
  ~XStreamFile() override;

  void Dispose() override;
  std::shared_ptr<XIOStream> GetStream() override { return mFileStream; }
  int64_t GetLength() override { return File().Length(); }
  int64_t GetPosition() override { return File().Position(); }
  int64_t GetLeftReadLength() override { return File().Length() - File().Position(); }
  void Seek(int64_t offset, XSeekOrigin origin) override { File().Seek(offset, origin); }
  void SeekToBegin(int32_t offset) override { File().Seek(offset, XSeekOrigin::Begin); }
  void SeekToEnd(int32_t offset) override { File().Seek(offset, XSeekOrigin::End); }
  void Flush() override { File().Flush(); }

  // At the end of the file: std::overflow_error (the end marker does not fit a byte).
  uint8_t ReadByte() override;
  XBytes ReadBytes(int32_t length) override;
  // One byte per character.
  char32_t ReadChar() override { return ReadByte(); }
  // `length` bytes as ASCII; a byte above 0x7F becomes "?".
  std::string ReadChars(int32_t length) override;
  bool ReadBoolean() override { return ReadByte() != 0; }
  float ReadSingle() override { return ReadNumber<float>(mIntBytes); }
  double ReadDouble() override { return ReadNumber<double>(mLongBytes); }
  int16_t ReadInt16() override { return ReadNumber<int16_t>(mShortBytes); }
  uint16_t ReadUInt16() override { return ReadNumber<uint16_t>(mShortBytes); }
  int32_t ReadInt32() override { return ReadNumber<int32_t>(mIntBytes); }
  uint32_t ReadUInt32() override { return ReadNumber<uint32_t>(mIntBytes); }
  int64_t ReadInt64() override { return ReadNumber<int64_t>(mLongBytes); }
  uint64_t ReadUInt64() override { return ReadNumber<uint64_t>(mLongBytes); }

  void WriteByte(uint8_t v) override { Put(&v, 1); }
  void WriteBytes(std::span<const uint8_t> bytes) override { Put(bytes.data(), bytes.size()); }
  void WriteChar(char16_t v) override { WriteNumber(static_cast<uint16_t>(v)); }
  void WriteChars(std::string_view chars) override;
  void WriteBoolean(bool v) override { WriteByte(v ? 1 : 0); }
  void WriteSingle(float v) override { WriteNumber(v); }
  void WriteDouble(double v) override { WriteNumber(v); }
  void WriteInt32(int32_t v) override { WriteNumber(v); }
  void WriteUInt32(uint32_t v) override { WriteNumber(v); }
  void WriteInt64(int64_t v) override { WriteNumber(v); }
  void WriteUInt64(uint64_t v) override { WriteNumber(v); }

 private:
  XFileStream& File() {
    if (!mFileStream) throw XStreamError("Cannot access a closed file.");
    return *mFileStream;
  }
  void Put(const uint8_t* data, size_t size) { File().Write(data, size); }
  template <class T>
  void WriteNumber(T v) {
    uint8_t buf[sizeof(T)];
    xstream_detail::ToLittle(v, buf);
    Put(buf, sizeof(T));
  }
  template <class T, size_t N>
  T ReadNumber(uint8_t (&scratch)[N]) {
    static_assert(N == sizeof(T));
    if (File().Read(scratch, N) != N) throw XEndOfStreamError();
    T v = xstream_detail::FromLittle<T>(scratch);
    if (mReadBigEndian) XEndianConvert::ReverseToNumber(v);
    return v;
  }

  std::shared_ptr<XFileStream> mFileStream;
  uint8_t mShortBytes[2] = {};
  uint8_t mIntBytes[4] = {};
  uint8_t mLongBytes[8] = {};
};

