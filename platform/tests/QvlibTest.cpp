/*
 * Exercises the C entry points of qvlib: package and disk files, LZMA buffers, the memory pool,
 * lookup of functions by name, and processes. The file tests share a fixture that builds a small
 * package with the zip tool and removes it afterwards. Buffers the library hands out go through
 * Take, which copies and frees them, or are freed by hand. The package path and the pool are state
 * of the library, not of a handle, so tests that set them put them back at the end. The process
 * test runs real programs and reads /proc, so it needs Linux.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/qvlib/QVlib.h"

namespace fs = std::filesystem;

namespace {

// The same size and seed give the same bytes on each run, because the standard fixes the output of
// mt19937. The factor changes every 64 bytes: 1 for bytes 0 to 63, 2 for 64 to 127, 3 for 128 to
// 191, then 1 again. The largest value is 15 * 3 = 45, so nothing wraps.
std::vector<uint8_t> Pattern(size_t n, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  // Compressible but not trivial: runs of a few random byte values.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((rng() % 16) * ((i / 64) % 3 + 1));
  return v;
}

// Takes over a buffer from the library: the bytes are copied first, then the buffer is freed, so
// ptr must not be used after the call.
std::vector<uint8_t> Take(void* ptr, int32_t len) {
  std::vector<uint8_t> v(static_cast<const uint8_t*>(ptr), static_cast<const uint8_t*>(ptr) + len);
  qvlib_FreePtr(ptr);
  return v;
}

class QvlibFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    mDir = fs::temp_directory_path() / ("qvlib_" + std::to_string(::getpid()));
    fs::create_directories(mDir / "pkg/assets/sub");
    Write(mDir / "pkg/assets/stored.bin", Pattern(5000, 1));
    Write(mDir / "pkg/assets/sub/deflated.txt", std::vector<uint8_t>(3000, 'a'));
    // Stored entry (-0) and deflated entry, as a phone package ships both.
    const std::string cmd = "cd " + (mDir / "pkg").string() + " && zip -q -0 ../app.apk assets/stored.bin && zip -q -9 ../app.apk assets/sub/deflated.txt";
    // The commands are joined with &&, so a failure of cd or of either zip gives a nonzero status
    // and stops the test before its body runs.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  void TearDown() override {
    // The path outlives the fixture object. Left set, it would point the next test at a deleted
    // package, and DiskPathsAndRefusals relies on having none.
    qvlib::SetPackagePath("");
    fs::remove_all(mDir);
  }
  static void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  fs::path mDir;
};

TEST_F(QvlibFiles, ReadsStoredAndDeflatedEntriesOfThePackageWithSeeks) {
  // The same checks run on the archive and on the plain folder it was made from, since both serve
  // as a package and must behave alike.
  for (const fs::path& package : {mDir / "app.apk", mDir / "pkg"}) {
    SCOPED_TRACE(package.string());
    qvlib::SetPackagePath(package.string());
    for (const char* name : {"assets/stored.bin", "assets/sub/deflated.txt"}) {
      const std::vector<uint8_t> want = std::string(name).find("stored") != std::string::npos
                                            ? Pattern(5000, 1)
                                            : std::vector<uint8_t>(3000, 'a');
      void* file = nullptr;
      ASSERT_TRUE(qvlib_FileOpen(name, 33, 0, &file));
      EXPECT_EQ(qvlib_FileGetLength(file), want.size());
      qvlib_FileSeek(file, 100, 0);
      void* bytes = nullptr;
      ASSERT_TRUE(qvlib_FileReadBytes(file, 50, &bytes));
      EXPECT_EQ(Take(bytes, 50), std::vector<uint8_t>(want.begin() + 100, want.begin() + 150));
      // Origin 0 counts from the start and origin 2 from the end: in the 5000-byte entry this
      // lands on byte 4990, so exactly ten bytes remain.
      qvlib_FileSeek(file, -10, 2);
      ASSERT_TRUE(qvlib_FileReadBytes(file, 10, &bytes));
      EXPECT_EQ(Take(bytes, 10), std::vector<uint8_t>(want.end() - 10, want.end()));
      // Only whole reads succeed; a read past the end hands out nothing.
      qvlib_FileSeek(file, -5, 2);
      EXPECT_FALSE(qvlib_FileReadBytes(file, 6, &bytes));
      // bytes still held the buffer freed above, so null here shows that the failed read wrote to
      // it.
      EXPECT_EQ(bytes, nullptr);
      qvlib_FileSeek(file, 0, 0);
      EXPECT_FALSE(qvlib_FileReadBytes(file, 0x7fffffff, &bytes));
      qvlib_FileClose(file);

      int32_t len = 0;
      ASSERT_TRUE(qvlib_FileReadAllBytes(name, &bytes, &len));
      EXPECT_EQ(Take(bytes, len), want);
      EXPECT_TRUE(qvlib_FileExist(name, 1));
    }
    EXPECT_FALSE(qvlib_FileExist("assets/none.bin", 1));
    void* file = nullptr;
    EXPECT_FALSE(qvlib_FileOpen("assets/none.bin", 33, 0, &file));
    EXPECT_FALSE(qvlib_FileOpen("assets/../app.apk", 33, 0, &file));
    EXPECT_EQ(file, nullptr);
  }
}

// Found by fuzzing the package path: a stored entry whose directory gives it fewer compressed bytes
// than bytes made libzip crash on the first seek; an empty entry copied from a null buffer.
TEST_F(QvlibFiles, ADamagedPackageEntryIsRefusedAndAnEmptyOneReadsAsEmpty) {
  Write(mDir / "pkg/assets/empty.bin", {});
  const std::string add = "cd " + (mDir / "pkg").string() + " && zip -q -0 ../app.apk assets/empty.bin";
  ASSERT_EQ(std::system(add.c_str()), 0);
  std::ifstream in(mDir / "app.apk", std::ios::binary);
  std::vector<uint8_t> apk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The central directory record of the stored entry: its compressed size (offset 20) becomes 0.
  const std::string name = "assets/stored.bin";
  size_t at = 0;
  // A central directory record has 46 fixed bytes followed by the name, here 17 characters, so the
  // bound keeps both comparisons inside the file. The signature alone is not enough, because each
  // entry has such a record.
  for (size_t i = 0; i + 46 + name.size() <= apk.size(); ++i)
    if (std::memcmp(&apk[i], "PK\1\2", 4) == 0 && std::memcmp(&apk[i + 46], name.data(), name.size()) == 0)
      at = i;
  // Zero can stand for "not found" because the local entries come before the central directory, so
  // no record starts at offset 0.
  ASSERT_NE(at, 0u);
  std::memset(&apk[at + 20], 0, 4);
  Write(mDir / "damaged.apk", apk);

  qvlib::SetPackagePath((mDir / "damaged.apk").string());
  void* file = nullptr;
  EXPECT_FALSE(qvlib_FileOpen(name.c_str(), 33, 0, &file));
  void* bytes = nullptr;
  // Starts at -1 so that the 0 checked below must have been written by the call.
  int32_t len = -1;
  EXPECT_FALSE(qvlib_FileReadAllBytes(name.c_str(), &bytes, &len));
  ASSERT_TRUE(qvlib_FileReadAllBytes("assets/empty.bin", &bytes, &len));
  EXPECT_EQ(len, 0);
  qvlib_FreePtr(bytes);
}

TEST_F(QvlibFiles, DiskPathsAndRefusals) {
  const std::string disk = (mDir / "pkg/assets/stored.bin").string();
  EXPECT_TRUE(qvlib_FileExist(disk.c_str(), 0));
  EXPECT_FALSE(qvlib_FileExist(mDir.c_str(), 0));  // a folder is not a file
  void* file = nullptr;
  ASSERT_TRUE(qvlib_FileOpen(disk.c_str(), 33, 0, &file));
  EXPECT_EQ(qvlib_FileGetLength(file), 5000u);
  qvlib_FileClose(file);
  EXPECT_FALSE(qvlib_FileOpen(disk.c_str(), 2 | 32, 0, &file));  // read-only library
  // Without a package, packaged paths resolve nowhere.
  EXPECT_FALSE(qvlib_FileExist("assets/stored.bin", 1));
  // Zero handles and pointers are accepted and ignored.
  qvlib_FileClose(nullptr);
  qvlib_FreePtr(nullptr);
}

TEST(QvlibLzma, RoundTripsAtEveryLevelAndRefusesDamage) {
  const std::vector<uint8_t> plain = Pattern(70000);
  std::vector<uint8_t> packed;
  // packed is overwritten in each round; the stream of level 9 is the one damaged further down.
  for (int level : {0, 5, 9}) {
    void* out = nullptr;
    int32_t outLen = 0;
    ASSERT_TRUE(qvlib_BufferCompressLZMA(level, plain.data(), static_cast<int32_t>(plain.size()), &out, &outLen));
    packed = Take(out, outLen);
    EXPECT_LT(packed.size(), plain.size());
    ASSERT_TRUE(qvlib_BufferDecompressLZMA(packed.data(), static_cast<int32_t>(packed.size()), &out, &outLen));
    EXPECT_EQ(Take(out, outLen), plain) << level;
  }
  void* out = nullptr;
  int32_t outLen = 0;
  // Empty input round-trips too.
  ASSERT_TRUE(qvlib_BufferCompressLZMA(5, nullptr, 0, &out, &outLen));
  std::vector<uint8_t> empty = Take(out, outLen);
  ASSERT_TRUE(qvlib_BufferDecompressLZMA(empty.data(), static_cast<int32_t>(empty.size()), &out, &outLen));
  EXPECT_EQ(outLen, 0);
  qvlib_FreePtr(out);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)});
  auto shorter = packed;
  // The stream starts with the plain length in 8 bytes, lowest byte first. 70000 is 0x11170, so
  // byte 0 is 0x70 and a step of one either way neither borrows nor carries.
  shorter[0] -= 1;  // declares one byte less than the stream holds
  cases.push_back({"declared too short", shorter});
  auto longer = packed;
  longer[0] += 1;
  cases.push_back({"declared too long", longer});
  auto huge = packed;
  huge[4] = 0x40;  // 1 GiB and more
  cases.push_back({"declared huge", huge});
  auto dict = packed;
  // After the 8 length bytes comes the LZMA header: one property byte, then the dictionary size in
  // four bytes, lowest first. Offset 12 is therefore its top byte.
  dict[8 + 4] = 0xFF;  // dictionary of 4 GiB: over the decoder's memory limit
  cases.push_back({"dictionary", dict});
  cases.push_back({"prefix only", std::vector<uint8_t>(8, 0)});
  for (const Case& c : cases) {
    // A non-null marker that is never dereferenced; the null check below then proves that a
    // refused call clears the pointer.
    out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(qvlib_BufferDecompressLZMA(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &out, &outLen))
        << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
}

TEST(QvlibPool, HeapsServeBuffersAndReportStatus) {
  qvlib_MemoryPoolInit(4);
  EXPECT_EQ(qvlib_MemoryPoolHeapCount(), 0);
  qvlib_MemoryPoolHeapAdd(4096, 2);
  qvlib_MemoryPoolHeapAdd(16384, 0);
  qvlib_MemoryPoolHeapAdd(0, 5);  // refused
  EXPECT_EQ(qvlib_MemoryPoolHeapCount(), 2);
  void* classPtr = nullptr;
  void* bytes = nullptr;
  int32_t len = 0;
  // Two pointers come back: the text is read through bytes, but classPtr is the one to release.
  // The string has to copy the text before that.
  qvlib_MemoryPoolStatus(&classPtr, &bytes, &len);
  std::string text(static_cast<const char*>(bytes), len);
  qvlib_DeletePtr(classPtr);
  EXPECT_NE(text.find("heaps = 2"), std::string::npos) << text;
  EXPECT_NE(text.find("heap 0 | block = 4096 | min = 2 | total = 2 | used = 0"), std::string::npos) << text;
  EXPECT_EQ(qvlib_test(2, 3), 5);
  qvlib_MemoryPoolInit(0);
}

TEST(QvlibSymbols, EveryEntryPointResolvesByName) {
  for (const char* name :
       {"_test", "_MemoryPoolHeapCount", "_MemoryPoolInit", "_MemoryPoolHeapAdd", "_MemoryPoolStatus", "_DeletePtr",
        "_FreePtr", "_FileOpen", "_FileClose", "_FileSeek", "_FileGetLength", "_FileReadBytes", "_FileReadAllBytes",
        "_FileExist", "_BufferCompressLZMA", "_BufferDecompressLZMA", "_ProcessExitByID", "_ProcessCreate",
        "_ProcessFindExist"}) {
    EXPECT_NE(QVlibResolve(name), nullptr) << name;
  }
  // The lookup knows the library's own names only, so a function of the C library is not found
  // through it.
  EXPECT_EQ(QVlibResolve("_system"), nullptr);
}

// The program name stands in parentheses and may hold a ")" itself, so the last one is searched.
// In "123 (qvsleep) S 1" the state letter is two characters after it. A zombie, state Z, counts as
// gone: it has ended and only waits for its parent to collect it.
bool Alive(uint32_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Polls up to 200 times with 5 ms between, so it gives up after about a second, and returns as
// soon as the process has ended.
bool WaitGone(uint32_t pid) {
  for (int i = 0; i < 200 && Alive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !Alive(pid);
}

TEST(QvlibProcess, StartsWithoutShellFindsByExecutableNameAndKeepsOne) {
  // A sleeper with a name no other process has.
  const fs::path dir = fs::temp_directory_path() / ("qvproc_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string name = "qvsleep" + std::to_string(::getpid());
  fs::copy_file("/bin/sleep", dir / name, fs::copy_options::overwrite_existing);
  const std::string cmd = (dir / name).string() + " 30";

  EXPECT_EQ(qvlib_ProcessFindExist(name.c_str(), 0), 0u);
  const uint32_t a = qvlib_ProcessCreate(cmd.c_str());
  const uint32_t b = qvlib_ProcessCreate(cmd.c_str());
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let exec replace the image
  // With two matches the lookup returns the lower id and ends the other process: for ids 500 and
  // 501 it gives 500, and 501 disappears. A second argument of 1 matches the full path instead of
  // the bare name.
  EXPECT_EQ(qvlib_ProcessFindExist(name.c_str(), 0), std::min(a, b));
  EXPECT_EQ(qvlib_ProcessFindExist((dir / name).c_str(), 1), std::min(a, b));
  EXPECT_TRUE(WaitGone(std::max(a, b)));
  EXPECT_TRUE(Alive(std::min(a, b)));
  qvlib_ProcessExitByID(std::min(a, b));
  EXPECT_TRUE(WaitGone(std::min(a, b)));
  EXPECT_EQ(qvlib_ProcessFindExist(name.c_str(), 0), 0u);

  // Shell syntax is just words: nothing is created by the ">" below.
  const uint32_t c = qvlib_ProcessCreate(("/bin/echo hi > " + (dir / "made").string()).c_str());
  // echo itself starts, with ">" and the path as plain arguments, so an id comes back.
  EXPECT_NE(c, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(dir / "made"));
  // A program that cannot be started is reported as 0, not as the id of a child that failed.
  EXPECT_EQ(qvlib_ProcessCreate((dir / "missing").c_str()), 0u);
  qvlib_ProcessExitByID(0xFFFFFFFFu);  // would be kill(-1): refused
  fs::remove_all(dir);
}

}  // namespace
