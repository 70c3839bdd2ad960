// Pak head and index from outside bytes: as received from a content server (head, then index
// from a stream) and as a file opened from disk, with every record's block read back.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/XStream.h"
#include "pak/XPakFile.h"

namespace {
// One scratch file per process, removed after each input.
const std::string& ScratchPath() {
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/fuzz_pak_head_" + std::to_string(::getpid()) + ".xmf";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  volatile int64_t sink = 0;
  {
    XPakFile remote;
    try {
      XStreamReader reader(data, size);
      if (remote.ReadPakFileHead(reader)) {
        if (remote.indexOffset >= 0 && remote.indexOffset <= static_cast<int64_t>(size)) {
          reader.Seek(remote.indexOffset, XSeekOrigin::Begin);
          remote.ReadPakFileIndex(reader);
        }
      }
    } catch (const std::exception&) {
    }
    sink = sink + remote.IsPakIndexExist(std::string("lua_main.jet")) + remote.GetIndexHashTable().Count();
  }
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    XPakFile pak(path, false);
    if (pak.LoadPakFileHeadIndex(false)) {
      const int32_t count = pak.GetIndexHashTable().Count();
      for (int32_t i = 0; i < count && i < 64; ++i) {
        auto block = pak.LoadPakBlockBytes(i);
        if (block) sink = sink + static_cast<int64_t>(block->size());
      }
      sink = sink + static_cast<int64_t>(pak.GetAllPakFilePaths().size());
    }
    XPakFile head(path, false);
    sink = sink + (head.LoadLocalPakFileHead() ? 1 : 0);
  }
  std::remove(path.c_str());
  return 0;
}
