// The command-line pak tool, run as the demo runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "foundation/XMd5.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "pak/tests/PakTestUtil.h"

using namespace paktest;

namespace {

// Runs the built pak tool through the shell and judges it by exit code and printed text. The test
// builds an archive in a temporary folder, reads it back with XPakFile, then lists, verifies and
// extracts it before it changes files and expects refusals. In these runs 0 means success, 1 that
// the work failed and 2 that the call could not be accepted.
const std::string kTool = std::string(ZELMORA_BINARY_DIR) + "/tools/zelmora-pak";

int RunTool(const std::string& args, std::string* out = nullptr) {
  // Error output joins standard output, so the messages of failed runs can be searched too.
  const std::string cmd = kTool + " " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof(buf), pipe)) text.append(buf, n);
  const int status = ::pclose(pipe);
  if (out) *out = text;
  // A tool ended by a signal has no exit code; -1 keeps a crash from passing for an expected 1 or
  // 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PakTool, BuildsListsVerifiesAndExtracts) {
  if (!fs::exists(kTool)) GTEST_SKIP() << "tool not built: " << kTool;
  TempFolder dir;
  std::vector<std::pair<std::string, Bytes>> bundles = {
      {"lua_main.jet", BundleBytes(40000, 1)}, {"ui.jet", BundleBytes(300, 2)}, {"z.jet", BundleBytes(2049, 3)}};
  // The sizes lie on both sides of the compression threshold: 300 bytes stay uncompressed, 2049
  // are just enough. All exceed the 128 bytes that the cipher needs.
  for (const auto& [name, bytes] : bundles) WriteFile(dir / ("bundles/" + name), bytes);

  std::string out;
  ASSERT_EQ(RunTool("build " + (dir / "bundles") + " " + (dir / "pak/pak.xmf") +
                    " --compress --capacity 10 --version 3.1.4.1 --os wino --time 1700000000",
                &out),
            0)
      << out;
  EXPECT_NE(out.find("3 blocks, version 3.1.4.1"), std::string::npos) << out;

  XPakFile pak(dir / "pak/pak.xmf", false);
  ASSERT_TRUE(pak.LoadPakMainHeadIndex());
  EXPECT_EQ(pak.osLogo, "wino");
  EXPECT_EQ(pak.FormatVersion(), "3.4.1");
  EXPECT_EQ(pak.minor, 1);
  EXPECT_EQ(pak.buildtimestamp, 1700000000u);
  EXPECT_EQ(pak.GetIndexCapacity(), 10);
  for (const auto& [name, bytes] : bundles) {
    auto record = pak.GetIndexHashTable().FindHashName(name);
    ASSERT_TRUE(record) << name;
    std::optional<std::string> blockName;
    auto plain = XPakFileBlock::ReadPakBlockBytes(pak.LoadPakBlockBytes(record), blockName);
    ASSERT_TRUE(plain) << name;
    EXPECT_EQ(*plain, bytes) << name;
    // The record's MD5 is that of the plain bundle, not of the enciphered or compressed block.
    EXPECT_EQ(XMd5::Digest(*plain), record->blockMd5Bytes) << name;
  }

  ASSERT_EQ(RunTool("list " + (dir / "pak/pak.xmf"), &out), 0) << out;
  EXPECT_NE(out.find("lua_main.jet  file 0"), std::string::npos) << out;
  EXPECT_NE(out.find("flags 3"), std::string::npos) << out;
  ASSERT_EQ(RunTool("verify " + (dir / "pak/pak.xmf") + " " + (dir / "bundles"), &out), 0) << out;
  ASSERT_EQ(RunTool("extract " + (dir / "pak/pak.xmf") + " " + (dir / "local/pak.xmf"), &out), 0) << out;
  ASSERT_EQ(RunTool("verify " + (dir / "local/pak.xmf") + " " + (dir / "bundles"), &out), 0) << out;

  // A changed bundle file no longer matches; a damaged block fails its digest.
  WriteFile(dir / "bundles/ui.jet", BundleBytes(300, 9));
  EXPECT_EQ(RunTool("verify " + (dir / "pak/pak.xmf") + " " + (dir / "bundles"), &out), 1);
  EXPECT_NE(out.find("(ui.jet) differs from its bundle file"), std::string::npos) << out;
  Bytes file = ReadFile(dir / "local/pak.xmf");
  auto record = pak.GetIndexHashTable().FindHashName("lua_main.jet");
  file[static_cast<size_t>(record->blockOffset) + 5000] ^= 0x5A;  // inside the copy's first block
  WriteFile(dir / "local/pak.xmf", file);
  // Without a bundle folder, verify has only the recorded MD5s to go by.
  EXPECT_EQ(RunTool("verify " + (dir / "local/pak.xmf"), &out), 1);
  EXPECT_NE(out.find("fails its MD5"), std::string::npos) << out;

  // Three bundles do not fit an index with room for one record.
  EXPECT_EQ(RunTool("build " + (dir / "bundles") + " " + (dir / "p2.xmf") + " --capacity 1", &out), 2);
  // A bundle too short to be enciphered fails the build, by name, and leaves no archive.
  WriteFile(dir / "short/a.jet", BundleBytes(1000, 4));
  WriteFile(dir / "short/tiny.jet", BundleBytes(60, 4));
  EXPECT_EQ(RunTool("build " + (dir / "short") + " " + (dir / "p3.xmf"), &out), 1);
  EXPECT_NE(out.find("cannot add tiny.jet"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "p3.xmf"));
  EXPECT_EQ(RunTool("frobnicate", &out), 2);
  EXPECT_EQ(RunTool("list " + (dir / "none.xmf"), &out), 1);
}

}  // namespace
