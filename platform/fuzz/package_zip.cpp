// The native helper library's application package from outside bytes: a zip whose "assets/..."
// entries are found, opened, sought and read, stored or compressed, or refused; never a read
// outside an entry.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/qvlib/QVlib.h"

namespace {
// Each run writes the input bytes to a per-process scratch file, makes that file the package, and
// takes three fixed names through the lookup, open, seek, read and whole-file calls. Results are
// summed into a volatile so the work stays observable; the package path is unset before the
// scratch file is removed.
const std::string& ScratchPath() {
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/fuzz_package_" + std::to_string(::getpid()) + ".apk";
  return path;
}
volatile uint64_t gSink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  qvlib::SetPackagePath(path);
  uint64_t acc = 0;
  // The scratch package is a regular file, not a folder, so the ".." name is looked up as a
  // literal zip entry name.
  for (const char* name : {"assets/data/pak.xmf", "assets/a.txt", "assets/../x"}) {
    acc += static_cast<uint64_t>(qvlib_FileExist(name, 1));
    void* file = nullptr;
    if (qvlib_FileOpen(name, 1, 0, &file) && file) {
      const uint64_t length = qvlib_FileGetLength(file);
      // With a length of 10 the reads start at 0, 5 and 7, the last ending exactly at the end.
      // With a length of 2 the last offset is -1, which the seek turns into 0.
      for (int64_t at : {int64_t{0}, static_cast<int64_t>(length / 2), static_cast<int64_t>(length) - 3}) {
        qvlib_FileSeek(file, at, 0);
        void* bytes = nullptr;
        if (qvlib_FileReadBytes(file, 3, &bytes) && bytes) {
          acc += static_cast<const uint8_t*>(bytes)[2];
          qvlib_FreePtr(bytes);
        }
      }
      qvlib_FileClose(file);
    }
    void* all = nullptr;
    int32_t allLength = 0;
    if (qvlib_FileReadAllBytes(name, &all, &allLength) && all) {
      acc += static_cast<uint64_t>(allLength);
      qvlib_FreePtr(all);
    }
  }
  qvlib::SetPackagePath(std::string());
  std::remove(path.c_str());
  gSink = gSink + acc;
  return 0;
}
