// Archives built from bundle files, read back, split into parts and copied locally.

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/XMd5.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "platform/qvlib/QVlib.h"
#include "pak/tests/PakTestUtil.h"

using namespace paktest;

namespace {

// A source file together with its bytes, which later serve as the expected result of reading the
// archive.
struct Bundle {
  std::string name;
  Bytes bytes;
};

// Writes the source files and returns their contents. The sizes sit on the limits: 128 and 129
// bytes around the least an enciphered block holds, 2048 and 2049 around the point where
// compression starts.
std::vector<Bundle> MakeBundles(const std::string& folder) {
  std::vector<Bundle> bundles;
  // 128 bytes is the least an enciphered block holds.
  const std::pair<const char*, size_t> specs[] = {{"tiny.jet", 128},    {"small.jet", 129},  {"edge.jet", 2048},
                                                 {"over.jet", 2049},   {"big.jet", 150000}, {"ui_main.jet", 9000},
                                                 {"odd.jet", 131}};
  unsigned seed = 1;
  for (auto [name, size] : specs) {
    // Each file gets its own seed, so contents are repeatable and a block returned for the wrong
    // name is noticed.
    bundles.push_back({name, BundleBytes(size, seed++)});
    WriteFile(folder + "/" + name, bundles.back().bytes);
  }
  return bundles;
}

XPakFileHead Proto() {
  XPakFileHead head;
  head.osLogo = "ando";
  head.major = 2;
  return head;
}

class PakBuild : public ::testing::Test {
 protected:
  // The switch is static and the block code reads it when appending, so it has to be set before an
  // archive is built.
  void SetUp() override { XPakFileBlock::isCompressPakBlock = true; }
  // Puts the process-wide switches and the package path back, so that later tests do not inherit
  // them.
  void TearDown() override {
    XPakFileBlock::isEncryptPakBlock = true;
    XPakFileBlock::isCompressPakBlock = false;
    qvlib::SetPackagePath("");
  }

  // Builds `path` from the bundles with room for `capacity` records.
  void Build(const std::string& path, const std::vector<Bundle>& bundles, int32_t capacity) {
    // The order matters: the version call sets part number, number of files and record capacity,
    // building the file reserves room for the records, and blocks can then be appended behind
    // them. The head is flushed last, when the final counts are known.
    XPakFile pak(path, false);
    pak.BuildPakVersion(Proto(), 0, 1, capacity, 0);
    ASSERT_TRUE(pak.BuildPakFile(false));
    // A failed ASSERT leaves this helper only; the calling test carries on.
    for (const Bundle& b : bundles) ASSERT_TRUE(pak.LocalAppendPakBlock(0, mDir / ("in/" + b.name))) << b.name;
    pak.FlushPakFileHead();
  }

  // Reads every bundle back block by block and checks bytes and recorded MD5.
  void ExpectReadsBack(XPakFile& pak, const std::vector<Bundle>& bundles) {
    // Comparing the count first catches surplus records, which the loop over known names would
    // miss.
    ASSERT_EQ(pak.GetIndexHashTable().Count(), static_cast<int32_t>(bundles.size()));
    for (const Bundle& b : bundles) {
      SCOPED_TRACE(b.name);
      auto record = pak.GetIndexHashTable().FindHashName(b.name);
      ASSERT_TRUE(record);
      std::optional<std::string> name;
      // Two steps: the archive returns the block as stored, then the block reader undoes cipher
      // and compression and hands back the name held in the block itself.
      auto plain = XPakFileBlock::ReadPakBlockBytes(pak.LoadPakBlockBytes(b.name), name);
      ASSERT_TRUE(plain);
      EXPECT_EQ(name, b.name);
      EXPECT_EQ(*plain, b.bytes);
      // The recorded MD5 is that of the plain bytes, not of the stored block, so it does not
      // depend on compression.
      EXPECT_TRUE(XMd5::md5Compare(XMd5::md5FromBytesToBytes(*plain),
                                   Bytes(record->blockMd5Bytes.begin(), record->blockMd5Bytes.end())));
    }
  }

  TempFolder mDir;
};

TEST_F(PakBuild, FolderOfBundlesReadsBackBlockByBlockWithMd5) {
  const auto bundles = MakeBundles(mDir / "in");
  Build(mDir / "out/pak.xmf", bundles, 20);
  XPakFile pak(mDir / "out/pak.xmf", false);
  ASSERT_TRUE(pak.LoadPakMainHeadIndex());
  EXPECT_EQ(pak.osLogo, "ando");
  EXPECT_EQ(pak.fileLogo, XPakFileHead::FILE_LOGO);
  EXPECT_EQ(pak.indexCount, 7);
  // The data area starts behind the reserved records, not the used ones: 108 + 20 * 44 = 988,
  // although only 7 records are filled.
  EXPECT_EQ(pak.dataOffset, 108 + 20 * 44);
  ExpectReadsBack(pak, bundles);
  // The first block sits at the start of the data area, behind the reserved records.
  auto first = pak.GetIndexHashTable().GetValueAt(0);
  // Block offsets count from the start of the file, not from the start of the data area.
  EXPECT_EQ(first->blockOffset, pak.dataOffset);
  EXPECT_EQ(pak.LoadPakBlockBytes(0), pak.LoadPakBlockBytes("tiny.jet"));
  // Positions run from 0 to 6, so 7 is the first one past the end.
  EXPECT_FALSE(pak.LoadPakBlockBytes(7));
  EXPECT_FALSE(pak.LoadPakBlockBytes("none.jet"));
  // The answer is 0 for a block that can be read, 1 for one recorded in a part that is not at
  // hand, and -1 for an unknown name. Letter case does not matter.
  EXPECT_EQ(pak.IsPakIndexExist("BIG.JET"), 0);
  EXPECT_EQ(pak.IsPakIndexExist("none.jet"), -1);
  EXPECT_EQ(pak.IsPakIndexExist(std::string()), -1);
  // Compression applied only above 2048 bytes.
  uint32_t flags = 0;
  XStreamReader edge(*pak.LoadPakBlockBytes("edge.jet"));
  XPakFileBlock::ReadPakBlockHead(edge, flags);
  // Bit 1 stands for enciphered and bit 2 for compressed: 2048 bytes give 1, while 2049 bytes give
  // 1 + 2 = 3.
  EXPECT_EQ(flags, 1u);
  XStreamReader over(*pak.LoadPakBlockBytes("over.jet"));
  XPakFileBlock::ReadPakBlockHead(over, flags);
  EXPECT_EQ(flags, 3u);
}

TEST_F(PakBuild, CreatedFileKeepsItsIndexAndRefusesWhatCannotFit) {
  MakeBundles(mDir / "in");
  engine::LogCapture log;
  XPakFile pak(mDir / "pak.xmf", false);
  // Without a version call, the room for records comes from this field, so it must be set before
  // the file is built. Two records put the data at 108 + 88 = 196.
  pak.pakBlockCnt = 2;
  ASSERT_TRUE(pak.BuildPakFile(true));
  // Data area behind the two reserved records, not at offset 0 over the head.
  EXPECT_EQ(pak.dataOffset, 108 + 2 * 44);
  // Too short to be enciphered: refused by name, nothing written for it.
  WriteFile(mDir / "in2/short.jet", BundleBytes(127, 9));
  EXPECT_FALSE(pak.LocalAppendPakBlock(0, mDir / "in2/short.jet"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "pak block append failed | short.jet | "));
  // A refused append leaves neither data nor a record behind, so the archive stays usable for the
  // next one.
  EXPECT_EQ(pak.dataLength, 0);
  EXPECT_EQ(pak.IsPakIndexExist("short.jet"), -1);
  ASSERT_TRUE(pak.LocalAppendPakBlock(0, mDir / "in/tiny.jet"));
  EXPECT_FALSE(pak.LocalAppendPakBlock(0, mDir / "in/TINY.jet"));  // same name, other case
  ASSERT_TRUE(pak.LocalAppendPakBlock(0, mDir / "in/small.jet"));
  // tiny.jet and small.jet have taken both reserved records.
  EXPECT_FALSE(pak.LocalAppendPakBlock(0, mDir / "in/edge.jet"));  // index full
  EXPECT_FALSE(pak.LocalAppendPakBlock(0, mDir / "in/missing.jet"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "file lost | " + (mDir / "in/missing.jet")));
  pak.FlushPakFileHead();
  // The file ends exactly where the data ends, so the refused appends left no stray bytes.
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(mDir / "pak.xmf")), pak.dataOffset + pak.dataLength);
  pak.DestroyPakFile();

  XPakFile back(mDir / "pak.xmf", false);
  ASSERT_TRUE(back.LoadPakFileHeadIndex(false));
  EXPECT_EQ(back.indexCount, 2);
  EXPECT_TRUE(back.LoadPakBlockBytes("small.jet"));
  // Not open for writing: appends are refused.
  EXPECT_FALSE(back.LocalAppendPakBlock(0, mDir / "in/edge.jet"));
}

TEST_F(PakBuild, EmptyArchiveGetsFillerBehindItsHead) {
  XPakFile pak(mDir / "empty.xmf", false);
  pak.BuildPakVersion(Proto(), 0, 1, 100, 0);
  ASSERT_TRUE(pak.BuildPakFile(false));
  pak.FlushPakFileHead();
  const auto size = fs::file_size(mDir / "empty.xmf");
  // The size is checked as a range, from 396 up to but not including 684 bytes. Room for 100
  // records alone would take 4400, so an empty archive does not write its reserved table out.
  EXPECT_GE(size, 108u + 32 + 256);
  EXPECT_LT(size, 108u + 64 + 512);
  const Bytes file = ReadFile(mDir / "empty.xmf");
  // The 32 bytes right behind the 108-byte head are zero.
  EXPECT_EQ(Bytes(file.begin() + 108, file.begin() + 140), Bytes(32, 0));
  XPakFile back(mDir / "empty.xmf", false);
  ASSERT_TRUE(back.LoadPakMainHeadIndex());
  EXPECT_EQ(back.GetIndexHashTable().Count(), 0);
  EXPECT_EQ(back.IsPakIndexExist("a.jet"), -1);
}

TEST_F(PakBuild, LocalCopyIsUncompressedStillEncipheredAndComplete) {
  const auto bundles = MakeBundles(mDir / "in");
  Build(mDir / "pak.xmf", bundles, 10);
  XPakFile pak(mDir / "pak.xmf", false);
  ASSERT_TRUE(pak.LoadPakMainHeadIndex());
  ASSERT_TRUE(pak.ExtractPakFileToLocal(mDir / "local/pak.xmf"));
  XPakFile copy(mDir / "local/pak.xmf", false);
  ASSERT_TRUE(copy.LoadPakMainHeadIndex());
  EXPECT_EQ(copy.fileLogo, XPakFileHead::FILE_LOGO);
  // Offsets stay as they were because the copy reserves the same number of records; only the
  // stored blocks change size.
  EXPECT_EQ(copy.indexOffset, pak.indexOffset);
  EXPECT_EQ(copy.dataOffset, pak.dataOffset);
  EXPECT_EQ(copy.indexCount, 7);
  // The two count as the same archive although their stored bytes differ through compression.
  EXPECT_TRUE(copy.IsSamePakFile(pak));
  for (const Bundle& b : bundles) {
    uint32_t flags = 0;
    XStreamReader head(*copy.LoadPakBlockBytes(b.name));
    XPakFileBlock::ReadPakBlockHead(head, flags);
    // Files above 2048 bytes, such as big.jet, carry 3 in the source and 1 here.
    EXPECT_EQ(flags, 1u) << b.name;
  }
  ExpectReadsBack(copy, bundles);
}

// Main file with one block, part 1 with one, part 2 (missing from the package) with one.
class SplitPak : public PakBuild {
 protected:
  void SetUp() override {
    // The base set-up switches compression on and has to run before the archives are built.
    PakBuild::SetUp();
    WriteFile(mDir / "in/main.jet", BundleBytes(3000, 1));
    WriteFile(mDir / "in/one.jet", BundleBytes(3000, 2));
    WriteFile(mDir / "in/two.jet", BundleBytes(3000, 3));
    // The main file stays open while the parts are built, because it takes a copy of each part's
    // record.
    XPakFile main(mDir / "pak/pak.xmf", false);
    main.BuildPakVersion(Proto(), 0, 3, 10, 0);
    ASSERT_TRUE(main.BuildPakFile(false));
    ASSERT_TRUE(main.LocalAppendPakBlock(0, mDir / "in/main.jet"));
    const char* names[] = {"one.jet", "two.jet"};
    for (int part = 1; part <= 2; ++part) {
      // The part number goes into the file name: part 2 of pak.xmf becomes pak_2.xmf.
      XPakFile p(XPakFile::FormatPakExtraPath(part, mDir / "pak/pak.xmf"), false);
      p.BuildPakVersion(Proto(), part, 3, 10, 0);
      ASSERT_TRUE(p.BuildPakFile(false));
      auto record = p.LocalAppendPakBlock(part, mDir / ("in/" + std::string(names[part - 1])));
      ASSERT_TRUE(record);
      p.FlushPakFileHead();
      // Only the record goes into the main index; the data stays in the part, and the record's
      // file id says which one. The main file gets its own copy of the record, not a shared one.
      main.LocalWritePakIndex(std::make_shared<XPakIndex>(*record));
    }
    // Flushed after the part records are in, so the main head counts 3 although it holds the data
    // of one block.
    main.FlushPakFileHead();
  }
};

TEST_F(SplitPak, LookupsAnswerByPartPresence) {
  // The main index still lists two.jet, so the block is known but cannot be read.
  fs::remove(mDir / "pak/pak_2.xmf");
  engine::LogCapture log;
  XPakFile pak(mDir / "pak/pak.xmf", false);
  ASSERT_TRUE(pak.LoadPakMainHeadIndex());
  EXPECT_EQ(pak.indexCount, 3);
  EXPECT_EQ(pak.IsPakIndexExist("main.jet"), 0);
  EXPECT_EQ(pak.IsPakIndexExist("one.jet"), 1);  // start-up state: parts not listed yet
  EXPECT_EQ(pak.IsPakIndexExist("two.jet"), 1);
  EXPECT_EQ(pak.IsPakIndexExist("nine.jet"), -1);
  EXPECT_FALSE(pak.LoadPakBlockBytes("one.jet"));
  // A missing part does not fail this call. It makes one.jet readable, changing its answer from 1
  // to 0, while two.jet stays at 1.
  ASSERT_TRUE(pak.LoadPakExtraHeadIndex());
  EXPECT_EQ(pak.IsPakIndexExist("one.jet"), 0);
  EXPECT_EQ(pak.IsPakIndexExist("two.jet"), 1);
  XPakFile::IndexPtr found;
  XHashNameBlizz key;
  key.SetHashName("one.jet");
  // Returns the same codes as IsPakIndexExist and also hands out the record.
  EXPECT_EQ(pak.FindPakIndex(key, found), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->fileId, 1);
  std::optional<std::string> name;
  EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(pak.LoadPakBlockBytes("one.jet"), name), BundleBytes(3000, 2));
  EXPECT_FALSE(pak.LoadPakBlockBytes("two.jet"));
  ASSERT_NE(pak.FindPakExtra(1), nullptr);
  EXPECT_EQ(pak.FindPakExtra(2), nullptr);
  // Log texts are those of the info gate; in tests the gate is closed, so only failures show.
  EXPECT_FALSE(log.Contains(engine::LogType::Error, "load pak extra error"));

  // Copying needs every block: the missing part fails the copy, which keeps its work logo.
  engine::LogCapture copyLog;
  EXPECT_FALSE(pak.ExtractPakFileToLocal(mDir / "local/pak.xmf"));
  // Positions count from 0, so pos=2 is the third record, two.jet.
  EXPECT_TRUE(copyLog.Contains(engine::LogType::Error, "local pak block append failed |  | pos=2"));
  XPakFile broken(mDir / "local/pak.xmf", false);
  // The work logo keeps a half-made copy from being opened as a finished archive.
  EXPECT_FALSE(broken.LoadPakMainHeadIndex());
}

TEST_F(SplitPak, LocalCopyReadsEachBlockFromTheFileThatHoldsIt) {
  XPakFile pak(mDir / "pak/pak.xmf", false);
  ASSERT_TRUE(pak.LoadPakMainHeadIndex());
  // Has to come before the copy: until the parts are listed, their blocks cannot be read.
  ASSERT_TRUE(pak.LoadPakExtraHeadIndex());
  ASSERT_TRUE(pak.ExtractPakFileToLocal(mDir / "local/pak.xmf"));
  XPakFile copy(mDir / "local/pak.xmf", false);
  ASSERT_TRUE(copy.LoadPakMainHeadIndex());
  // Every block now lies in the copy itself, without its part files.
  for (int seed = 1; seed <= 3; ++seed) {
    const std::string name = seed == 1 ? "main.jet" : seed == 2 ? "one.jet" : "two.jet";
    // 0 without loading any parts for the copy means that the block lies in the copy's own file.
    EXPECT_EQ(copy.IsPakIndexExist(name), 0) << name;
    std::optional<std::string> out;
    EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(copy.LoadPakBlockBytes(name), out), BundleBytes(3000, seed)) << name;
  }
}

TEST_F(PakBuild, DamagedHeadsAndRecordsAreRefused) {
  const auto bundles = MakeBundles(mDir / "in");
  Build(mDir / "pak.xmf", bundles, 10);
  const Bytes good = ReadFile(mDir / "pak.xmf");
  // Returns a copy of the good archive with the low `size` bytes of v written at `at`, lowest byte
  // first. patched(88, 0x7FFFFFFF, 4) puts FF FF FF 7F into bytes 88 to 91.
  auto patched = [&](size_t at, uint64_t v, size_t size) {
    Bytes b = good;
    Bytes le;
    Put64(le, v);
    std::copy_n(le.begin(), std::min<size_t>(size, 8), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The index count is a signed 32-bit value at 88, the index offset a signed 64-bit value at 80.
  // All bits set therefore read as -1, and 1 << 40 points far beyond this small file.
  const Case cases[] = {
      {"huge index count", patched(88, 0x7FFFFFFF, 4)},
      {"negative index count", patched(88, 0xFFFFFFFF, 4)},
      {"index offset beyond file", patched(80, 1ull << 40, 8)},
      {"negative index offset", patched(80, ~0ull, 8)},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    WriteFile(mDir / "bad.xmf", c.bytes);
    XPakFile pak(mDir / "bad.xmf", false);
    EXPECT_FALSE(pak.LoadPakFileHeadIndex(false)) << c.what;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "pak file read failed ")) << c.what;
    // A refused head leaves the table empty, not partly filled.
    EXPECT_EQ(pak.GetIndexHashTable().Count(), 0);
  }
  // A record pointing past the end of the file reads as none.
  Bytes badRecord = patched(108 + 16, 1ull << 40, 8);
  WriteFile(mDir / "bad.xmf", badRecord);
  XPakFile pak(mDir / "bad.xmf", false);
  ASSERT_TRUE(pak.LoadPakFileHeadIndex(false));
  // Records start at 108, so 108 + 16 is the block offset inside record 0. Record 1 is untouched
  // and still loads: a bad record costs its own block only.
  EXPECT_FALSE(pak.LoadPakBlockBytes(0));
  EXPECT_TRUE(pak.LoadPakBlockBytes(1));

  // A 60-byte file: too short for the head check; read as a whole, its zeros decide.
  Bytes sixty(60, 0);
  std::copy_n("XPAK", 4, sixty.begin() + 8);
  WriteFile(mDir / "sixty.xmf", sixty);
  engine::LogCapture log;
  XPakFile small(mDir / "sixty.xmf", false);
  // The head takes 108 bytes. With 60 the index count at 88 lies beyond the end of the file, yet
  // the full load below succeeds and finds no records.
  EXPECT_FALSE(small.LoadLocalPakFileHead());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "local pak file head read failed"));
  EXPECT_TRUE(small.LoadPakFileHeadIndex(false));
  EXPECT_EQ(small.GetIndexHashTable().Count(), 0);
  XPakFile missing(mDir / "none.xmf", false);
  EXPECT_FALSE(missing.LoadPakMainHeadIndex());
  // One failed load logs twice: once for the file that did not open and once for the main archive
  // as a whole.
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "pak file open fialed | " + (mDir / "none.xmf")));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "load pak main error | " + (mDir / "none.xmf")));
  XPakFile head(mDir / "pak.xmf", false);
  EXPECT_TRUE(head.LoadLocalPakFileHead());
  // The head check reads the head alone: the count of 7 is known while the table stays empty.
  EXPECT_EQ(head.indexCount, 7);
  EXPECT_EQ(head.GetIndexHashTable().Count(), 0);
}

TEST_F(PakBuild, ArchiveInsideTheApplicationPackage) {
  const auto bundles = MakeBundles(mDir / "in");
  Build(mDir / "apk/assets/pak/pak.xmf", bundles, 10);
  // Option -0 stores the entries uncompressed, so an archive can be read in place inside the
  // package. Changing into the folder first makes entry names start with "assets/", as the path
  // below expects.
  const std::string zip = "cd " + (mDir / "apk") + " && zip -q -0 -r ../base.apk assets";
  ASSERT_EQ(std::system(zip.c_str()), 0);
  // Set before the archive is opened; TearDown clears it again.
  qvlib::SetPackagePath(mDir / "base.apk");
  // The part before "!/" names the package and the part behind it the entry.
  XPakFile pak("jar:file://" + (mDir / "base.apk") + "!/assets/pak/pak.xmf", false);
  ASSERT_TRUE(pak.LoadPakMainHeadIndex());
  ExpectReadsBack(pak, bundles);
  EXPECT_FALSE(pak.BuildPakFile(true));  // package files are read-only
  // A disk file forced through the native library reads the same.
  XPakFile forced(mDir / "apk/assets/pak/pak.xmf", true);
  ASSERT_TRUE(forced.LoadPakMainHeadIndex());
  ExpectReadsBack(forced, bundles);
}

}  // namespace
