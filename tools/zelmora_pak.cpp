// zelmora-pak: builds pak archives from folders of bundle files, lists and verifies them, and
// writes their uncompressed local copies. The demo and the tests make their content with it.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "foundation/XMd5.h"
#include "foundation/XString.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage:\n"
    "  zelmora-pak build <bundle-folder> <pak-file> [options]\n"
    "      every regular file at the top of <bundle-folder> becomes one block, in name order\n"
    "      --capacity N      index records to reserve (default: the number of bundles)\n"
    "      --os LOGO         OS logo of the target platform, 4 characters (default: ando)\n"
    "      --version A.B.C.D version of the archive (default: 1.0.0.0)\n"
    "      --time SECONDS    build time stamp, Unix seconds (default: now)\n"
    "      --part ID         content part id (default: 0, the full content)\n"
    "      --no-encrypt      store blocks without enciphering their first bytes\n"
    "      --compress        LZMA-compress blocks longer than 2048 bytes\n"
    "  zelmora-pak list <pak-file>\n"
    "  zelmora-pak verify <pak-file> [<bundle-folder>]\n"
    "      reads every block back and checks it against its recorded MD5 (and the folder's file)\n"
    "  zelmora-pak extract <pak-file> <local-pak-file>\n"
    "      writes the uncompressed local copy of the archive\n";

int Usage(const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "zelmora-pak: %s\n", error.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

std::optional<int64_t> Number(const std::string& text) { return XNumberText::ParseInt64(text); }

std::string Hex(const std::array<uint8_t, 16>& md5) { return XMd5::md5Format(md5); }

// Checks all of its arguments before BuildPakFile is called, so a usage mistake ends the run
// before that step. After it the blocks are appended in sorted order and the head is flushed last.
int Build(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("build needs a bundle folder and a pak file");
  const std::string folder = args[0], pakPath = args[1];
  std::optional<int64_t> capacity, stamp, part;
  std::string os = "ando", version = "1.0.0.0";
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value by moving i, so the loop's own step then
    // passes over it: with --os at index 2, i becomes 3 and the loop goes on at 4. If the option
    // is the last argument, i stays and the result is empty.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--no-encrypt") {
      // These switches are statics of XPakFileBlock, not settings of one archive, so they must be
      // set before the first block is appended below.
      XPakFileBlock::isEncryptPakBlock = false;
    } else if (a == "--compress") {
      XPakFileBlock::isCompressPakBlock = true;
    } else if (a == "--capacity" || a == "--time" || a == "--part") {
      auto v = value();
      auto n = v ? Number(*v) : std::nullopt;
      // The upper limit keeps the int32_t casts of capacity and part below from cutting off
      // digits. It also limits --time to 2147483647.
      if (!n || *n < 0 || *n > INT32_MAX) return Usage(a + " needs a whole number");
      (a == "--capacity" ? capacity : a == "--time" ? stamp : part) = n;
    } else if (a == "--os") {
      auto v = value();
      if (!v || v->size() != 4) return Usage("--os needs 4 characters");
      os = *v;
    } else if (a == "--version") {
      auto v = value();
      if (!v) return Usage("--version needs a.b.c.d");
      version = *v;
    } else {
      return Usage("unknown option " + a);
    }
  }

  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Usage("no such folder: " + folder);
  std::vector<std::string> bundles;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) bundles.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order. Sorting makes the order of the blocks depend on the
  // file names alone.
  std::sort(bundles.begin(), bundles.end());
  if (!capacity) capacity = static_cast<int64_t>(bundles.size());
  // Each bundle needs an index record, so a reserve that is too small is refused here. A capacity
  // equal to the count passes.
  if (*capacity < static_cast<int64_t>(bundles.size())) return Usage("--capacity is below the number of bundles");

  XPakFileHead proto;
  proto.osLogo = os;
  XPakFile pak(pakPath, false);
  pak.BuildPakVersion(proto, 0, 1, static_cast<int32_t>(*capacity), static_cast<int32_t>(part.value_or(0)));
  // A version that can't be parsed throws. Catching it here makes it a usage mistake with code 2,
  // where the handler in main would return 1.
  try {
    pak.minor = 0;
    pak.FillVersionByString(version);
  } catch (const std::exception&) {
    return Usage("--version needs numbers: " + version);
  }
  pak.versionString.clear();
  pak.SetBuildTime(stamp ? *stamp : static_cast<int64_t>(std::time(nullptr)));
  if (!pak.BuildPakFile(false)) {
    std::fprintf(stderr, "zelmora-pak: cannot create %s\n", pakPath.c_str());
    return 1;
  }
  for (const std::string& name : bundles) {
    // One bundle that can't be added fails the whole build. The archive object is closed down
    // first and its file then removed, so no partly filled archive stays at the path.
    if (!pak.LocalAppendPakBlock(0, (fs::path(folder) / name).string())) {
      std::fprintf(stderr, "zelmora-pak: cannot add %s\n", name.c_str());
      pak.DestroyPakFile();
      std::remove(pakPath.c_str());
      return 1;
    }
  }
  // Must follow the last append, so that the flushed head covers all the blocks.
  pak.FlushPakFileHead();
  pak.DestroyPakFile();
  std::printf("%s: %zu blocks, version %d.%d.%d.%d\n", pakPath.c_str(), bundles.size(), pak.major, pak.minor,
              pak.build, pak.revision);
  return 0;
}

// Loads the main head first, and the extra head only if that worked. It prints the error itself,
// so callers just return 1.
bool Open(XPakFile& pak) {
  if (pak.LoadPakMainHeadIndex() && pak.LoadPakExtraHeadIndex()) return true;
  std::fprintf(stderr, "zelmora-pak: cannot read %s\n", pak.GetPakFilePath().value_or("").c_str());
  return false;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("list needs a pak file");
  XPakFile pak(args[0], false);
  if (!Open(pak)) return 1;
  std::printf("version %d.%d.%d.%d  os %s  files %d  records %d  capacity %lld  data %lld+%lld\n", pak.major,
              pak.minor, pak.build, pak.revision, pak.osLogo.c_str(), pak.pakFileCnt, pak.indexCount,
              static_cast<long long>(pak.GetIndexCapacity()), static_cast<long long>(pak.dataOffset),
              static_cast<long long>(pak.dataLength));
  auto& table = pak.GetIndexHashTable();
  for (int32_t i = 0; i < table.Count(); ++i) {
    auto record = table.GetValueAt(i);
    std::optional<std::string> name;
    uint32_t flags = 0;
    // The name and the flags are read from the block's own head, not from the index record, so
    // each block has to be loaded. A block that can't be loaded, or whose head throws, is still
    // listed, with "?" for its name, and the listing goes on.
    if (auto raw = pak.LoadPakBlockBytes(record)) {
      XStreamReader head(*raw);
      try {
        name = XPakFileBlock::ReadPakBlockHead(head, flags);
      } catch (const std::exception&) {
      }
    }
    std::printf("%s  file %d  offset %lld  length %d  flags %u  md5 %s\n", name.value_or("?").c_str(), record->fileId,
                static_cast<long long>(record->blockOffset), record->blockLength, flags,
                Hex(record->blockMd5Bytes).c_str());
  }
  return 0;
}

int Verify(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return Usage("verify needs a pak file");
  XPakFile pak(args[0], false);
  if (!Open(pak)) return 1;
  auto& table = pak.GetIndexHashTable();
  int failures = 0;
  for (int32_t i = 0; i < table.Count(); ++i) {
    auto record = table.GetValueAt(i);
    std::optional<std::string> name;
    // Returns the plain content and fills in the name on the way. The MD5 below is taken over this
    // plain content, not over the bytes as they are stored in the archive.
    auto plain = XPakFileBlock::ReadPakBlockBytes(pak.LoadPakBlockBytes(record), name);
    const bool digestOk = plain && XMd5::Digest(*plain) == record->blockMd5Bytes;
    // Stays true when no folder was given, the digest already failed or the name is unknown, so
    // the folder comparison can only add failures.
    bool sameAsFile = true;
    if (digestOk && args.size() == 2 && name) {
      std::error_code ec;
      const fs::path file = fs::path(args[1]) / *name;
      // A file that is absent from the folder counts as different. The test for a regular file
      // comes first, so md5FromFile is not asked to read a missing one.
      sameAsFile = fs::is_regular_file(file, ec) && XMd5::md5FromFile(file.string()) == XMd5::md5FromBytes(*plain);
    }
    if (!digestOk || !sameAsFile) {
      ++failures;
      // The text names the first stage that failed: no content, then the digest, then the folder's
      // file. The loop carries on, so one run reports each bad block.
      std::fprintf(stderr, "zelmora-pak: block %d (%s) %s\n", i, name.value_or("?").c_str(),
                   !plain ? "unreadable" : !digestOk ? "fails its MD5" : "differs from its bundle file");
    }
  }
  std::printf("%s: %d blocks, %d bad\n", args[0].c_str(), table.Count(), failures);
  return failures == 0 ? 0 : 1;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("extract needs a pak file and a local pak file");
  XPakFile pak(args[0], false);
  if (!Open(pak)) return 1;
  if (!pak.ExtractPakFileToLocal(args[1])) return 1;
  std::printf("%s: %d blocks\n", args[1].c_str(), pak.GetIndexHashTable().Count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::SetEcho(true);
  // Has to come before args is built: with argc 1, argv + 2 would start beyond argv + argc.
  if (argc < 2) return Usage("");
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  // What the commands throw ends here as a message and code 1.
  try {
    if (command == "build") return Build(args);
    if (command == "list") return List(args);
    if (command == "verify") return Verify(args);
    if (command == "extract") return Extract(args);
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelmora-pak: %s\n", e.what());
    return 1;
  }
  return Usage("unknown command " + command);
}
