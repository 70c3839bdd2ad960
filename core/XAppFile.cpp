/*
 * Reads files that lie either inside the Android package or on disk, choosing by the path's
 * prefix. Package paths are cut down to their "assets/..." part and go through a table of native
 * functions, while other paths go through XFileUtil and standard streams. LoadBytesFile applies
 * the size limit for both, and the text and texture loaders build on it; the copy reads without a
 * limit. Failures come back as false, 0, an empty optional or a null pointer rather than as a
 * partial result.
 */
#include "core/XAppFile.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>

#include "engine/Object.h"
#include "engine/Texture2D.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "platform/qvlib/QVlib.h"

namespace {

// The native helper library's entry points, found by name once (as the platform's symbol
// lookup would find them).
struct QVlib {
  // The second argument is 1 for a path in package form and 0 for a path left as it was.
  int32_t (*fileExist)(const char*, int32_t) = nullptr;
  // The library allocates the buffer, so it must go back through freePtr and not through delete or
  // free.
  int32_t (*fileReadAllBytes)(const char*, void**, int32_t*) = nullptr;
  int32_t (*fileOpen)(const char*, uint32_t, uint32_t, void**) = nullptr;
  uint64_t (*fileGetLength)(void*) = nullptr;
  void (*fileClose)(void*) = nullptr;
  void (*freePtr)(void*) = nullptr;

  // The static is set up on the first call, once even when threads race for it, and the reference
  // stays valid afterwards.
  static const QVlib& Get() {
    static const QVlib lib = [] {
      QVlib q;
      // The cast takes its type from the field, so the compiler cannot check it against the
      // library: a changed signature there must be changed by hand in the fields above.
      q.fileExist = reinterpret_cast<decltype(q.fileExist)>(QVlibResolve("_FileExist"));
      q.fileReadAllBytes = reinterpret_cast<decltype(q.fileReadAllBytes)>(QVlibResolve("_FileReadAllBytes"));
      q.fileOpen = reinterpret_cast<decltype(q.fileOpen)>(QVlibResolve("_FileOpen"));
      q.fileGetLength = reinterpret_cast<decltype(q.fileGetLength)>(QVlibResolve("_FileGetLength"));
      q.fileClose = reinterpret_cast<decltype(q.fileClose)>(QVlibResolve("_FileClose"));
      q.freePtr = reinterpret_cast<decltype(q.freePtr)>(QVlibResolve("_FreePtr"));
      return q;
    }();
    return lib;
  }
};

// Read and binary, the library's default open mode.
constexpr uint32_t kOpenReadBinary = 1 | 32;

// Gives 0 for a failed open as well as for an empty file, so a caller cannot tell them apart by
// the length.
int64_t PackageLength(const std::string& assetPath) {
  const QVlib& q = QVlib::Get();
  void* file = nullptr;
  if (!q.fileOpen || !q.fileOpen(assetPath.c_str(), kOpenReadBinary, 0, &file) || !file) {
    XLog::LogError("qvlibfile open failed | ", assetPath);
    return 0;
  }
  const int64_t length = static_cast<int64_t>(q.fileGetLength(file));
  q.fileClose(file);
  return length;
}

// An empty asset gives an empty vector, and only a failed read gives none.
std::optional<XAppFile::Bytes> PackageReadAll(const std::string& assetPath) {
  const QVlib& q = QVlib::Get();
  if (!q.fileReadAllBytes) return std::nullopt;
  void* ptr = nullptr;
  int32_t len = 0;
  std::optional<XAppFile::Bytes> out;
  if (q.fileReadAllBytes(assetPath.c_str(), &ptr, &len) && len >= 0) {
    const auto* p = static_cast<const uint8_t*>(ptr);
    // With a null pointer the range is empty whatever length was reported, so nothing is read
    // through it.
    out.emplace(p, p + (p ? len : 0));
  }
  // Must stay after the copy, since `out` owns its bytes and `ptr` is gone from here on.
  if (q.freePtr) q.freePtr(ptr);
  return out;
}

void LogLengthLimit(int64_t length) { XLog::LogError("read file length limit | ", length); }

// At most `limit` bytes (0: all); none when the file holds more than that or cannot be read.
std::optional<XAppFile::Bytes> DiskRead(const std::string& path, int64_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  XAppFile::Bytes bytes;
  constexpr size_t kChunk = 64 * 1024;
  while (in) {
    const size_t at = bytes.size();
    // With a limit of 100, 101 bytes are asked for: a file of 100 ends the loop and is kept, one
    // of 101 is refused. Since `at` never exceeds the limit here, the subtraction below cannot
    // wrap and at least one byte is asked for.
    size_t want = kChunk;
    // One byte past the limit tells a file that grew beyond it.
    if (limit > 0) want = std::min<size_t>(want, static_cast<size_t>(limit) + 1 - at);
    bytes.resize(at + want);
    in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(want));
    // Cuts the buffer back to what arrived, or a short last read would leave zeros at the end.
    bytes.resize(at + static_cast<size_t>(in.gcount()));
    if (limit > 0 && static_cast<int64_t>(bytes.size()) > limit) {
      LogLengthLimit(std::max<int64_t>(static_cast<int64_t>(bytes.size()), XFileUtil::GetFileSize(path)));
      return std::nullopt;
    }
  }
  // Reaching the end of the file also sets the fail bit, so only bad() marks a real read error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool DiskFileExists(const std::string& path) {
  try {
    return XFileUtil::FileExists(path);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// An empty result is how callers know to use the disk. Searching backwards from position 0 can
// match only at the start, which makes this a prefix test.
std::optional<std::string> XAppFile::IsAndroidApkFile(const std::string& filePath) {
  if (filePath.rfind(XEngineConst::XAndroidApkKeyHead, 0) != 0) return std::nullopt;
  return ConvertToAndroidAAssetPath(filePath);
}

// For example "x!/assets/ui/a.png" becomes "assets/ui/a.png": the first match counts and its
// leading slash is dropped. A path without "/assets/" comes back unchanged.
std::string XAppFile::ConvertToAndroidAAssetPath(const std::string& strApkJarPath) {
  const size_t at = strApkJarPath.find("/assets/");
  if (at == std::string::npos) return strApkJarPath;
  return strApkJarPath.substr(at + 1);
}

bool XAppFile::IsFileExistInApp(const std::string& filePath) {
  if (auto asset = IsAndroidApkFile(filePath)) {
    const QVlib& q = QVlib::Get();
    // The library takes the package form only for a path that held "/assets/".
    const bool inApk = *asset != filePath;
    return q.fileExist && q.fileExist(asset->c_str(), inApk ? 1 : 0) != 0;
  }
  return DiskFileExists(filePath);
}

int64_t XAppFile::GetFileLength(const std::string& filePath) {
  if (auto asset = IsAndroidApkFile(filePath)) return PackageLength(*asset);
  if (!DiskFileExists(filePath)) {
    XLog::LogError("file lost in app |", filePath);
    return 0;
  }
  // The file can vanish after the check above, so an exception here also ends as 0.
  try {
    return XFileUtil::GetFileSize(filePath);
  } catch (const std::exception&) {
    return 0;
  }
}

std::optional<XAppFile::Bytes> XAppFile::LoadBytesFile(const std::string& filePath, int32_t readBytesMax) {
  // Negative takes the shared limit, 0 means no limit, and a positive value is the limit itself.
  // The shared value is loaded once, so the later checks agree even if it changes meanwhile.
  const int64_t limit = readBytesMax < 0 ? XFileUtil::XFILE_READ_BYTES_LIMIT.load() : readBytesMax;
  if (auto asset = IsAndroidApkFile(filePath)) {
    if (limit > 0) {
      // Asking for the length first avoids loading an oversized asset into memory.
      const int64_t length = PackageLength(*asset);
      if (length > limit) {
        LogLengthLimit(length);
        return std::nullopt;
      }
    }
    auto bytes = PackageReadAll(*asset);
    // A length that could not be found came back as 0 and passed the first check, so the bytes
    // really read are measured again.
    if (bytes && limit > 0 && static_cast<int64_t>(bytes->size()) > limit) {
      LogLengthLimit(static_cast<int64_t>(bytes->size()));
      return std::nullopt;
    }
    return bytes;
  }
  if (!DiskFileExists(filePath)) {
    XLog::LogError("file lost in app |", filePath);
    return std::nullopt;
  }
  // Refuses a large file before any of it is read; DiskRead still counts, as the file may grow in
  // between.
  if (limit > 0) {
    int64_t size = 0;
    try {
      size = XFileUtil::GetFileSize(filePath);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (size > limit) {
      LogLengthLimit(size);
      return std::nullopt;
    }
  }
  return DiskRead(filePath, limit);
}

std::optional<std::string> XAppFile::LoadTextFile(const std::string& filePath) {
  // The -1 selects the shared limit. The bytes are then copied as they are, with no change of
  // encoding or line ends.
  auto bytes = LoadBytesFile(filePath, -1);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool XAppFile::CopyFromAppToLocal(const std::string& appFilePath, const std::string& localFilePath) {
  std::optional<Bytes> bytes;
  if (auto asset = IsAndroidApkFile(appFilePath))
    bytes = PackageReadAll(*asset);
  else if (DiskFileExists(appFilePath))
    bytes = DiskRead(appFilePath, 0);
  // The source is held whole in memory before the target is touched, so an unreadable source
  // leaves an existing target as it was.
  if (bytes && XFileUtil::FileWriteBytes(localFilePath, *bytes)) return true;
  XLog::LogError("no file |", appFilePath);
  return false;
}

std::shared_ptr<engine::Texture2D> XAppFile::LoadFileToTexture2D(const std::string& strImgPath,
                                                                 int32_t readBytesMax) {
  if (strImgPath.empty()) return nullptr;
  auto bytes = LoadBytesFile(strImgPath, readBytesMax);
  if (!bytes) return nullptr;
  namespace fs = std::filesystem;
  const fs::path path(strImgPath);
  const std::string ext = XString::ToLowerAscii(path.extension().string());
  // The extension, in either case, picks only the format the texture is created with; whether the
  // bytes are an image is left to LoadImage.
  const bool jpeg = ext == ".jpg" || ext == ".jpeg";
  auto tex = engine::Texture2D::Create(
      1, 1, jpeg ? engine::TextureFormat::RGB24 : engine::TextureFormat::ARGB32, false);
  tex->set_name(path.filename().string());
  std::string error;
  try {
    if (!tex->LoadImage(*bytes)) error = "image bytes do not decode";
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A false return and an exception both end here, so the texture is destroyed on either path.
  if (!error.empty()) {
    XLog::LogError("LoadFileTo Texture2D failed | ", error);
    engine::DestroyImmediate(tex.get());
    return nullptr;
  }
  return tex;
}
