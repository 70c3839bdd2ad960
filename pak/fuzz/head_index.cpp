// The head-image index from outside bytes: the reader gives lines whose keys and picture paths
// stay inside the cache folder, or refuses the file.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/XFileUtil.h"
#include "pak/XLocalHeadIndex.h"

namespace {
// One scratch folder per process holding one picture (so normal lines can pass the file check),
// made for each input and removed after it.
const std::string& ScratchFolder() {
  static const std::string folder = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                    "/fuzz_heads_" + std::to_string(::getpid()) + "/";
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = ScratchFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (FILE* p = std::fopen((folder + "u1.png").c_str(), "wb")) std::fclose(p);

  const std::string text = XFileUtil::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  XLocalHeadIndex index(folder + XLocalHeadIndex::XLOCAL_HEAD_INDEX_NAME);
  volatile size_t sink = 0;
  if (index.ReadIndexText(text)) {
    for (const auto& [key, line] : index.indexLines) {
      if (!XLocalHeadIndex::IsSafeHeadName(key) || line->IsOpDelete()) __builtin_trap();
      if (line->headPath.rfind(folder, 0) != 0 || line->headPath.find("..") != std::string::npos)
        __builtin_trap();
      sink = sink + line->indexLine.size();
    }
  } else if (!index.indexLines.empty()) {
    __builtin_trap();  // a refused file holds nothing
  }
  std::filesystem::remove_all(folder, ec);
  return 0;
}
