// Files for the client: "assets/..." paths inside the application package (a zip file, read with
// libzip; or a folder on platforms without a package), any other path on disk. Read-only.

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "platform/qvlib/QVlib.h"
#include "platform/qvlib/QVlibAlloc.h"

namespace qvlib {
namespace {

constexpr uint32_t kModeWrite = 2, kModeCreate = 4, kModeAppend = 8;
// A compressed package entry is inflated into memory to be seekable; this bounds it.
constexpr uint64_t kInflateLimit = 512ull << 20;

std::mutex gPackageMutex;
std::string gPackagePath;

bool IsPackagePath(std::string_view path) { return path.substr(0, 7) == "assets/"; }

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path, uint64_t* size = nullptr) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return true;
}

// A packaged path must stay inside the package folder: no "..", no absolute part.
bool IsSafeRelative(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

struct File {
  uint64_t length = 0;
  int64_t pos = 0;
  // Exactly one of these backs the file.
  std::FILE* disk = nullptr;
  zip_t* zip = nullptr;
  zip_file_t* entry = nullptr;  // a stored (uncompressed) entry: seekable in place
  zip_uint64_t entryIndex = 0;
  std::vector<uint8_t> memory;  // a compressed entry, inflated
  bool inMemory = false;

  ~File() {
    if (entry) zip_fclose(entry);
    if (zip) zip_discard(zip);
    if (disk) std::fclose(disk);
  }

  bool Read(void* out, int64_t len) {
    if (pos < 0 || len < 0 || static_cast<uint64_t>(pos) > length ||
        static_cast<uint64_t>(len) > length - static_cast<uint64_t>(pos))
      return false;
    if (len == 0) return true;  // an empty entry has no buffer to copy from
    if (inMemory) {
      std::memcpy(out, memory.data() + pos, static_cast<size_t>(len));
    } else if (disk) {
      if (::fseeko(disk, pos, SEEK_SET) != 0) return false;
      if (std::fread(out, 1, static_cast<size_t>(len), disk) != static_cast<size_t>(len)) return false;
    } else if (entry) {
      if (zip_fseek(entry, pos, SEEK_SET) != 0) return false;
      int64_t done = 0;
      while (done < len) {
        zip_int64_t got = zip_fread(entry, static_cast<uint8_t*>(out) + done, static_cast<zip_uint64_t>(len - done));
        if (got <= 0) return false;
        done += got;
      }
    } else {
      return false;
    }
    pos += len;
    return true;
  }
};

zip_t* OpenPackageZip(const std::string& package) {
  int error = 0;
  return zip_open(package.c_str(), ZIP_RDONLY, &error);
}

// Opens a packaged entry of the zip: stored entries are read in place, compressed ones inflated.
bool OpenZipEntry(File& f, zip_t* zip, const char* name) {
  zip_int64_t index = zip_name_locate(zip, name, 0);
  if (index < 0) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return false;
  f.zip = zip;
  f.entryIndex = static_cast<zip_uint64_t>(index);
  f.length = st.size;
  const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
  // Stored data are as long as the entry; a package that says otherwise is damaged (seeking in
  // such an entry crashes libzip).
  if (stored && (!(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size != st.size)) return false;
  f.entry = zip_fopen_index(zip, f.entryIndex, 0);
  if (f.entry == nullptr) return false;
  if (stored) return true;
  if (st.size > kInflateLimit) return false;
  f.memory.resize(static_cast<size_t>(st.size));
  uint64_t done = 0;
  while (done < st.size) {
    zip_int64_t got = zip_fread(f.entry, f.memory.data() + done, st.size - done);
    if (got <= 0) return false;
    done += static_cast<uint64_t>(got);
  }
  // A shorter or longer stream than its directory entry says is a damaged package.
  uint8_t extra;
  if (zip_fread(f.entry, &extra, 1) != 0) return false;
  zip_fclose(f.entry);
  f.entry = nullptr;
  f.inMemory = true;
  return true;
}

bool OpenFile(File& f, const std::string& path) {
  if (IsPackagePath(path)) {
    const std::string package = GetPackagePath();
    if (package.empty()) return false;
    if (IsDirectory(package)) {
      if (!IsSafeRelative(path)) return false;
      const std::string full = package + "/" + path;
      if (!IsRegularFile(full, &f.length)) return false;
      f.disk = std::fopen(full.c_str(), "rb");
      return f.disk != nullptr;
    }
    zip_t* zip = OpenPackageZip(package);
    if (zip == nullptr) return false;
    if (!OpenZipEntry(f, zip, path.c_str())) {
      if (f.zip == nullptr) zip_discard(zip);
      return false;
    }
    return true;
  }
  if (!IsRegularFile(path, &f.length)) return false;
  f.disk = std::fopen(path.c_str(), "rb");
  return f.disk != nullptr;
}

}  // namespace

void SetPackagePath(const std::string& path) {
  std::lock_guard lock(gPackageMutex);
  gPackagePath = path;
}

std::string GetPackagePath() {
  {
    std::lock_guard lock(gPackageMutex);
    if (!gPackagePath.empty()) return gPackagePath;
  }
  return engine::Application::packagePath();
}

}  // namespace qvlib

using qvlib::File;

extern "C" {

int32_t qvlib_FileOpen(const char* filePath, uint32_t openFlag, uint32_t /*ndkOpenFlag*/, void** filePtr) {
  if (filePtr) *filePtr = nullptr;
  if (filePath == nullptr || filePtr == nullptr) return 0;
  // Package files and the client's disk reads are read-only.
  if (openFlag & (qvlib::kModeWrite | qvlib::kModeCreate | qvlib::kModeAppend)) return 0;
  auto* f = new File();
  if (!qvlib::OpenFile(*f, filePath)) {
    delete f;
    return 0;
  }
  *filePtr = f;
  return 1;
}

void qvlib_FileClose(void* filePtr) { delete static_cast<File*>(filePtr); }

void qvlib_FileSeek(void* filePtr, int64_t offset, int32_t from) {
  auto* f = static_cast<File*>(filePtr);
  if (f == nullptr) return;
  int64_t base = 0;
  if (from == 1) base = f->pos;
  if (from == 2) base = static_cast<int64_t>(f->length);
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) target = 0;
  f->pos = target;
}

uint64_t qvlib_FileGetLength(void* filePtr) {
  auto* f = static_cast<File*>(filePtr);
  return f ? f->length : 0;
}

int32_t qvlib_FileReadBytes(void* filePtr, int32_t readLen, void** bytesPtr) {
  if (bytesPtr) *bytesPtr = nullptr;
  auto* f = static_cast<File*>(filePtr);
  if (f == nullptr || bytesPtr == nullptr || readLen < 1) return 0;
  // Refuse before allocating: a length taken from a damaged file must not size a buffer.
  if (f->pos < 0 || static_cast<uint64_t>(f->pos) > f->length ||
      static_cast<uint64_t>(readLen) > f->length - static_cast<uint64_t>(f->pos))
    return 0;
  void* buffer = qvlib::AllocBuffer(static_cast<size_t>(readLen));
  if (buffer == nullptr) return 0;
  if (!f->Read(buffer, readLen)) {
    qvlib::FreeBuffer(buffer);
    return 0;
  }
  *bytesPtr = buffer;
  return 1;
}

int32_t qvlib_FileReadAllBytes(const char* filePath, void** bytesPtr, int32_t* bytesLen) {
  if (bytesPtr) *bytesPtr = nullptr;
  if (bytesLen) *bytesLen = 0;
  if (filePath == nullptr || bytesPtr == nullptr || bytesLen == nullptr) return 0;
  File f;
  if (!qvlib::OpenFile(f, filePath)) return 0;
  if (f.length > static_cast<uint64_t>(INT32_MAX)) return 0;
  void* buffer = qvlib::AllocBuffer(f.length == 0 ? 1 : static_cast<size_t>(f.length));
  if (buffer == nullptr) return 0;
  if (!f.Read(buffer, static_cast<int64_t>(f.length))) {
    qvlib::FreeBuffer(buffer);
    return 0;
  }
  *bytesPtr = buffer;
  *bytesLen = static_cast<int32_t>(f.length);
  return 1;
}

int32_t qvlib_FileExist(const char* filePath, int32_t bInApk) {
  if (filePath == nullptr) return 0;
  const std::string path = filePath;
  if (!bInApk) return qvlib::IsRegularFile(path) ? 1 : 0;
  const std::string package = qvlib::GetPackagePath();
  if (package.empty()) return 0;
  if (qvlib::IsDirectory(package)) {
    return qvlib::IsSafeRelative(path) && qvlib::IsRegularFile(package + "/" + path) ? 1 : 0;
  }
  zip_t* zip = qvlib::OpenPackageZip(package);
  if (zip == nullptr) return 0;
  const bool found = zip_name_locate(zip, path.c_str(), 0) >= 0;
  zip_discard(zip);
  return found ? 1 : 0;
}

}  // extern "C"
