/*
 * Reads packaged and ordinary files through QVlibWrap. For piecewise reading, the constructor
 * converts the path, OpenFile stores the handle, and the seek, length and read calls use it until
 * Dispose. The static helpers do a whole job in one call. Buffers handed out by the library are
 * copied into XBytes and then released with FreePtr.
 */
#include "pak/QVlibFile.h"

#include "foundation/XLog.h"
#include "foundation/XEngineConst.h"

bool QVlibFile::FilePathConvert(std::string& sFilePath) {
  if (sFilePath.rfind(XEngineConst::XAndroidApkKeyHead, 0) != 0) return false;
  const size_t at = sFilePath.find("/assets/");
  if (at == std::string::npos) return false;
  sFilePath = sFilePath.substr(at + 1);
  return true;
}

bool QVlibFile::FileExist(std::string sFilePath) {
  const bool inApk = FilePathConvert(sFilePath);
  return QVlibWrap::FileExist(sFilePath, inApk ? 1 : 0) != 0;
}

// Returns 0 for a file that cannot be opened as well as for an empty one, so 0 does not prove that
// the file exists.
int64_t QVlibFile::GetFileLength(const std::string& sFilePath) {
  QVlibFile file(sFilePath);
  int64_t length = 0;
  if (file.OpenFile(XFILE_MODE_READ | XFILE_MODE_BINARY, NDK_ASSET_MODE_UNKNOWN)) length = file.FileGetLength();
  file.Dispose();
  return length;
}

std::optional<XBytes> QVlibFile::ReadFileAllBytes(const std::string& sFilePath) {
  void* bytesPtr = nullptr;
  int32_t bytesLen = 0;
  std::optional<XBytes> result;
  if (QVlibWrap::FileReadAllBytes(sFilePath, bytesPtr, bytesLen) && bytesLen >= 0) {
    const auto* p = static_cast<const uint8_t*>(bytesPtr);
    // Success with a null buffer counts as an empty file, which differs from the nullopt of a
    // failed read.
    result.emplace(p, p + (p ? bytesLen : 0));
  }
  QVlibWrap::FreePtr(bytesPtr);
  return result;
}

int32_t QVlibFile::SeekOriginToInt(SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Current:
      return SeekCurrent;
    case SeekOrigin::End:
      return SeekEnd;
    default:
      return SeekBegin;
  }
}

QVlibFile::QVlibFile(std::string filePath) : mFilePath(std::move(filePath)) { FilePathConvert(mFilePath); }

QVlibFile::~QVlibFile() {
  if (mFilePtr != nullptr) {
    try {
      Dispose();
    } catch (...) {  // a destructor must not throw; the handle is lost with the library anyway
    }
  }
}

bool QVlibFile::OpenFile(uint32_t openFlag, uint32_t ndkOpenFlag) {
  if (openFlag == 0) openFlag = XFILE_MODE_READ | XFILE_MODE_BINARY;
  if (ndkOpenFlag == 0) ndkOpenFlag = NDK_ASSET_MODE_UNKNOWN;
  // Closes the handle of an earlier open, which would otherwise be overwritten and leak.
  Dispose();
  if (!QVlibWrap::FileOpen(mFilePath, openFlag, ndkOpenFlag, mFilePtr)) {
    mFilePtr = nullptr;
    XLog::LogError("qvlibfile open failed | ", mFilePath);
    return false;
  }
  return true;
}

void QVlibFile::Dispose() {
  QVlibWrap::FileClose(mFilePtr);
  // Cleared so that IsOpen turns false and the destructor does not close the handle a second time.
  mFilePtr = nullptr;
}

int64_t QVlibFile::FileGetLength() { return static_cast<int64_t>(QVlibWrap::FileGetLength(mFilePtr)); }

void QVlibFile::SeekFile(int64_t offset, SeekOrigin origin) {
  QVlibWrap::FileSeek(mFilePtr, offset, SeekOriginToInt(origin));
}

std::optional<XBytes> QVlibFile::ReadFileBytes(int32_t readLen) {
  if (readLen < 1) return std::nullopt;
  void* bytesPtr = nullptr;
  std::optional<XBytes> result;
  if (QVlibWrap::FileReadBytes(mFilePtr, readLen, bytesPtr) && bytesPtr != nullptr) {
    const auto* p = static_cast<const uint8_t*>(bytesPtr);
    result.emplace(p, p + readLen);
  }
  QVlibWrap::FreePtr(bytesPtr);
  return result;
}
