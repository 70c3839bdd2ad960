// The local block index file from outside bytes: a read is a complete table or a refusal.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "pak/XPakLocalIndex.h"

namespace {
// One scratch file per process, removed after each input.
const std::string& ScratchPath() {
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/fuzz_pakdex_" + std::to_string(::getpid()) + ".smf";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  volatile int64_t sink = 0;
  XPakLocalIndexFile index(path);
  if (index.ReadPakLocalIndexFile()) {
    auto& table = index.GetLocalIndexHashTable();
    if (table.Count() != index.indexCount) __builtin_trap();  // a read is all or nothing
    for (int32_t k = 0; k < table.Count(); ++k) {
      auto record = table.GetValueAt(k);
      if (record->localIndexPos != k) __builtin_trap();
      sink = sink + (index.IsLocalPakIndexExist(record->bundleName) ? 1 : 0);
    }
    sink = sink + index.GetLocalIndexOffset(index.indexCount);
  }
  std::remove(path.c_str());
  return 0;
}
