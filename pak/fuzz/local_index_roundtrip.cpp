// The local block index written record by record (appends, replacements and deletes chosen by the
// bytes) and read back from its file: the same names with the same block checksums, in slots
// 0..n-1.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "foundation/XString.h"
#include "pak/XPakLocalIndex.h"

namespace {
// The process id in the name keeps fuzzers running side by side off each other's file.
const std::string& ScratchPath() {
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/fuzz_pakdex_rt_" + std::to_string(::getpid()) + ".smf";
  return path;
}

// Everything but the name follows from the seed, so the expected map needs to hold only that: seed
// 6 gives file 2, offset 600, length 7 and checksum bytes 42 to 57. Different seeds give different
// checksums, since 7 is odd and the bytes wrap at 256.
XPakIndex Remote(const std::string& name, uint8_t seed) {
  XPakIndex r;
  r.SetHashName(name);
  r.fileId = seed % 4;
  r.blockOffset = seed * 100;
  r.blockLength = seed + 1;
  for (int i = 0; i < 16; ++i) r.blockMd5Bytes[i] = static_cast<uint8_t>(seed * 7 + i);
  return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  std::remove(path.c_str());
  std::map<std::string, uint8_t> expected;  // folded name -> md5 seed
  {
    XPakLocalIndexFile index(path);
    index.CreatePakLocalIndexFile();
    for (size_t pos = 0; pos + 2 <= size && expected.size() < 64;) {
      const uint8_t op = data[pos];
      // Zero when the two header bytes are the last ones; the name is then just ".jet".
      const size_t n = std::min<size_t>(1 + data[pos + 1] % 24, size - pos - 2);
      pos += 2;
      std::string name(reinterpret_cast<const char*>(data + pos), n);
      pos += n;
      for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
          c = static_cast<char>('a' + (c & 15));
      name += ".jet";
      const std::string folded = XString::ToLowerAscii(name);
      // Odd bytes delete, even ones append or replace, so each expected seed is even. Deleting a
      // name that was never added is tried too.
      if (op & 1) {
        index.DeleteByNameFromLocalIndexFile(name);
        expected.erase(folded);
      } else if (index.AppendLocalPakIndexFile(Remote(name, op), name)) {
        expected[folded] = op;
      }
    }
  }
  XPakLocalIndexFile reread(path);
  // Must succeed even when no record was written, as for inputs under two bytes.
  if (!reread.ReadPakLocalIndexFile()) __builtin_trap();
  auto& table = reread.GetLocalIndexHashTable();
  if (table.Count() != static_cast<int32_t>(expected.size())) __builtin_trap();
  for (const auto& [name, seed] : expected) {
    XPakLocalIndexFile::LocalPtr record;
    // Seed 0 and the folded name show that the lookup goes by name, whatever the letter case or
    // checksum.
    if (!reread.FindLocalPakIndex(Remote(name, 0), record) || !record) __builtin_trap();
    const XPakIndex want = Remote(name, seed);
    if (!std::equal(std::begin(want.blockMd5Bytes), std::end(want.blockMd5Bytes),
                    std::begin(record->blockMd5Bytes)) ||
        XString::ToLowerAscii(record->bundleName) != name || record->localIndexPos < 0 ||
        record->localIndexPos >= table.Count())
      __builtin_trap();
  }
  std::remove(path.c_str());
  return 0;
}
