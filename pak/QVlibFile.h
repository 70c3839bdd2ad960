#pragma once
// A file read through the native helper library: packaged files ("jar:...!/assets/..." paths,
// converted to "assets/...") and ordinary files alike. Read-only, one handle from OpenFile to Dispose.

#include <cstdint>
#include <optional>
#include <string>

#include "pak/QVlibWrap.h"

class QVlibFile {
 public:
  // Seek origins passed to "_FileSeek".
  static constexpr int32_t SeekBegin = 0;
  static constexpr int32_t SeekCurrent = 1;
  static constexpr int32_t SeekEnd = 2;
  // Open flags (bits).
  static constexpr uint32_t XFILE_MODE_READ = 1;
  static constexpr uint32_t XFILE_MODE_WRITE = 2;
  static constexpr uint32_t XFILE_MODE_CREATE = 4;
  static constexpr uint32_t XFILE_MODE_APPEND = 8;
  static constexpr uint32_t XFILE_MODE_TEXT = 16;
  static constexpr uint32_t XFILE_MODE_BINARY = 32;
  static constexpr uint32_t XFILE_MODE_BOM = 64;
  static constexpr uint32_t XFILE_MODE_UTF8 = 128;
  static constexpr uint32_t XFILE_MODE_UNICODE = 256;
  // The packaged-file access modes of the phone's asset manager.
  static constexpr uint32_t NDK_ASSET_MODE_UNKNOWN = 0;
  static constexpr uint32_t NDK_ASSET_MODE_RANDOM = 1;
  static constexpr uint32_t NDK_ASSET_MODE_STREAM = 2;
  static constexpr uint32_t NDK_ASSET_MODE_BUFFER = 3;

  // Seek origins as the streams name them.
  enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

  // A "jar" path holding "/assets/" becomes its part from "assets/" on (true); any other path
  // stays as it is (false).
  static bool FilePathConvert(std::string& sFilePath);
  static bool FileExist(std::string sFilePath);
  static int64_t GetFileLength(const std::string& sFilePath);
  // `sFilePath` in the converted form.
  static std::optional<XBytes> ReadFileAllBytes(const std::string& sFilePath);
  static int32_t SeekOriginToInt(SeekOrigin origin);

  explicit QVlibFile(std::string filePath);
  ~QVlibFile();
  QVlibFile(const QVlibFile&) = delete;
  QVlibFile& operator=(const QVlibFile&) = delete;

  // 0 stands for read plus binary, and for NDK_ASSET_MODE_UNKNOWN.
  bool OpenFile(uint32_t openFlag = 0, uint32_t ndkOpenFlag = 0);
  void Dispose();
  int64_t FileGetLength();
  void SeekFile(int64_t offset, SeekOrigin origin);
  // Exactly readLen bytes, or none.
  std::optional<XBytes> ReadFileBytes(int32_t readLen);

  const std::string& GetFilePath() const { return mFilePath; }
  bool IsOpen() const { return mFilePtr != nullptr; }

 private:
  std::string mFilePath;
  void* mFilePtr = nullptr;
};
