/*
 * Tests the bridge classes in two ways. The QVlibBridge fixture installs a resolver that hands out
 * fake C functions, which note their calls in gCalls, so a test can compare the exact native calls
 * and their order. The plain tests run with no fake resolver and check results on real buffers and
 * files. Resolver, call list and heap count are shared by the whole process, so the fixture sets
 * them anew before each of its tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "pak/QVlibFile.h"
#include "pak/QVlibWrap.h"
#include "platform/qvlib/QVlib.h"

namespace {

// A stand-in library that records its calls, for what the bridge must (not) call.
std::vector<std::string> gCalls;
// Raised by FakeHeapAdd and returned by FakeHeapCount, so a second initialisation sees the heaps
// of the first.
int32_t gHeaps = 0;
// Only compared, never dereferenced, so any non-null value that differs from the other handles
// will do.
void* const kLeftPointer = reinterpret_cast<void*>(0x1234);

extern "C" {
int32_t FakeHeapCount() { return gHeaps; }
void FakeHeapAdd(int32_t blockSize, int32_t blockMin) {
  ++gHeaps;
  gCalls.push_back("HeapAdd " + std::to_string(blockSize) + " " + std::to_string(blockMin));
}
void FakeFreePtr(void* p) { gCalls.push_back(p == kLeftPointer ? "FreePtr left" : p ? "FreePtr ?" : "FreePtr 0"); }
void FakeFileClose(void* p) { gCalls.push_back(p ? "FileClose ?" : "FileClose 0"); }
// Succeeds with a non-null handle, so closing it is noted as "FileClose ?" and can be told from
// closing handle 0.
int32_t FakeFileOpen(const char*, uint32_t, uint32_t, void** fp) {
  *fp = reinterpret_cast<void*>(0x99);
  return 1;
}
int32_t FakeFileReadBytes(void*, int32_t, void** bytes) {
  gCalls.push_back("FileReadBytes");
  *bytes = kLeftPointer;  // fails, yet leaves a pointer behind
  return 0;
}
void FakeProcessExit(uint32_t) { gCalls.push_back("ProcessExitByID"); }
}

// A name outside this list resolves to null; MissingEntryPointIsRaisedToTheCaller depends on that.
void* FakeResolve(const char* name) {
  const std::string n = name;
  if (n == "_MemoryPoolHeapCount") return reinterpret_cast<void*>(&FakeHeapCount);
  if (n == "_MemoryPoolHeapAdd") return reinterpret_cast<void*>(&FakeHeapAdd);
  if (n == "_FreePtr") return reinterpret_cast<void*>(&FakeFreePtr);
  if (n == "_FileClose") return reinterpret_cast<void*>(&FakeFileClose);
  if (n == "_FileOpen") return reinterpret_cast<void*>(&FakeFileOpen);
  if (n == "_FileReadBytes") return reinterpret_cast<void*>(&FakeFileReadBytes);
  if (n == "_ProcessExitByID") return reinterpret_cast<void*>(&FakeProcessExit);
  return nullptr;
}

class QVlibBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gHeaps = 0;
    QVlibWrap::SetResolver(&FakeResolve);
  }
  // Without this, later tests in the same process would still reach the fakes.
  void TearDown() override { QVlibWrap::SetResolver(nullptr); }
};

TEST_F(QVlibBridge, CallsOnlyWhatTheContractSays) {
  QVlibFile never("plain/file.bin");
  never.Dispose();  // closes handle 0
  EXPECT_EQ(gCalls, (std::vector<std::string>{"FileClose 0"}));

  gCalls.clear();
  QVlibFile file("plain/file.bin");
  ASSERT_TRUE(file.OpenFile());  // closes handle 0 first
  EXPECT_EQ(gCalls, (std::vector<std::string>{"FileClose 0"}));
  gCalls.clear();
  EXPECT_FALSE(file.ReadFileBytes(0).has_value());  // no call at all
  EXPECT_TRUE(gCalls.empty());
  // The read fails but has set its out pointer. The bridge must still free that pointer, exactly
  // once, and report no bytes.
  EXPECT_FALSE(file.ReadFileBytes(8).has_value());
  EXPECT_EQ(gCalls, (std::vector<std::string>{"FileReadBytes", "FreePtr left"}));
  file.Dispose();
  // Drops whatever Dispose noted for the open handle, so the next check starts from an empty list.
  gCalls.clear();

  // Id 0 is stopped in the bridge and must not reach the native exit call.
  QVlibProcess::ProcessExitByID(0);
  EXPECT_TRUE(gCalls.empty());
  QVlibProcess::ProcessExitByID(42);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"ProcessExitByID"}));

  gCalls.clear();
  QVlibDLL::InitQVlibDDL();
  // The heap count is 2 by now, so the second call must add nothing: two HeapAdd entries in all,
  // not four.
  QVlibDLL::InitQVlibDDL();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"HeapAdd 4096 0", "HeapAdd 16384 0"}));
}

TEST_F(QVlibBridge, MissingEntryPointIsRaisedToTheCaller) {
  EXPECT_THROW(QVlibDLL::Test(1, 2), std::runtime_error);
  EXPECT_THROW(QVlibProcess::ProcessCreate("/bin/true"), std::runtime_error);
}

TEST(QVlibFilePath, ConvertTable) {
  struct Case {
    std::string in;
    bool converted;
    std::string out;
  };
  // Conversion takes both a jar: address and an "/assets/" part. The second row has only the part
  // and the third only the address, so both stay as they are. The result starts at "assets/",
  // without the leading slash.
  const Case cases[] = {
      {"jar:file:///data/app/x/base.apk!/assets/pak/pak.xmf", true, "assets/pak/pak.xmf"},
      {"/sdcard/a/assets/b", false, "/sdcard/a/assets/b"},
      {"jar:file:///data/app/x/base.apk!/lib/a.so", false, "jar:file:///data/app/x/base.apk!/lib/a.so"},
      {"jar:x/assets/a/assets/b", true, "assets/a/assets/b"},  // the first "/assets/" counts
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // FilePathConvert rewrites its argument in place, so it gets a copy and c.in stays intact for
    // the failure message.
    std::string path = c.in;
    EXPECT_EQ(QVlibFile::FilePathConvert(path), c.converted) << c.in;
    EXPECT_EQ(path, c.out);
  }
}

TEST(QVlibLzmaBridge, RoundTripAndFailureLeavesBufferAlone) {
  XBytes bytes(5000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 7);
  // Both calls replace the buffer's content, so the original is kept for the comparison.
  const XBytes plain = bytes;
  ASSERT_TRUE(QVlibLZMA::CompressBuffer(bytes, 5));
  EXPECT_LT(bytes.size(), plain.size());
  ASSERT_TRUE(QVlibLZMA::DecompressBuffer(bytes));
  EXPECT_EQ(bytes, plain);

  engine::LogCapture log;
  XBytes junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_FALSE(QVlibLZMA::DecompressBuffer(junk));
  EXPECT_EQ(junk, (XBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "_Buffer DecompressLZMA failed"));
}

TEST(QVlibDLLStatus, LogsAndAnswersThePoolText) {
  QVlibDLL::MemoryPoolInit(2);
  QVlibDLL::InitQVlibDDL();
  EXPECT_EQ(QVlibDLL::MemoryPoolHeapCount(), 2);
  engine::LogCapture log;
  const std::string text = QVlibDLL::MemoryPoolStatus();
  EXPECT_NE(text.find("block = 16384"), std::string::npos) << text;
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, text));
  EXPECT_EQ(QVlibDLL::Test(40, 2), 42);
}

TEST(QVlibFileReal, PackagedFileThroughTheBridge) {
  // A package folder stands in for the zip here; the zip path is covered in the library's tests.
  const std::string dir = ::testing::TempDir() + "qvpkg_bridge";
  // printf adds no newline, so the file is 5 + 1 + 5 = 11 bytes, the length checked below.
  std::string cmd = "mkdir -p " + dir + "/assets/pak && printf 'hello world' > " + dir + "/assets/pak/a.bin";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  qvlib::SetPackagePath(dir);
  const std::string jar = "jar:file:///data/app/base.apk!/assets/pak/a.bin";
  EXPECT_TRUE(QVlibFile::FileExist(jar));
  EXPECT_EQ(QVlibFile::GetFileLength(jar), 11);
  EXPECT_EQ(QVlibFile::ReadFileAllBytes("assets/pak/a.bin"), XBytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
  QVlibFile file(jar);
  EXPECT_EQ(file.GetFilePath(), "assets/pak/a.bin");
  ASSERT_TRUE(file.OpenFile());
  // Five back from the end of 11 bytes is offset 6, the 'w'. Reading 5 bytes then reaches the end,
  // so one more byte gives no value rather than an empty buffer.
  file.SeekFile(-5, QVlibFile::SeekOrigin::End);
  EXPECT_EQ(file.ReadFileBytes(5), XBytes({'w', 'o', 'r', 'l', 'd'}));
  EXPECT_FALSE(file.ReadFileBytes(1).has_value());
  file.Dispose();
  engine::LogCapture log;
  // The name becomes a.binx, which does not exist. The logged path is the converted one, not the
  // jar address.
  QVlibFile missing(jar + "x");
  EXPECT_FALSE(missing.OpenFile());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "qvlibfile open failed | assets/pak/a.binx"));
  EXPECT_EQ(QVlibFile::GetFileLength(jar + "x"), 0);
  qvlib::SetPackagePath("");
}

}  // namespace
