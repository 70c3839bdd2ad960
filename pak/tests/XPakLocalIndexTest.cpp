// The local block index pakdex.smf byte by byte.

#include <gtest/gtest.h>

#include <thread>

#include "core/XEngineVarient.h"
#include "foundation/XPathGuard.h"
#include "foundation/XStream.h"
#include "pak/XPakLocalIndex.h"
#include "pak/XUpdateDownloader.h"
#include "pak/tests/PakTestUtil.h"

using namespace paktest;

namespace {

// Checks the local block index against files built by hand from a 24-byte Head and one Slot per
// record. Remote makes the pak-side record that is handed in; the index file keeps its hashes, its
// MD5 and the name, and lookups go by hash, so they can pass another MD5. The tests look at both
// the bytes on disk and the table in memory, which must agree after appends, updates, deletions
// and failures. A second index object rereads the file to show what a new start would see.
XPakIndex Remote(const std::string& name, uint8_t md5Seed) {
  XPakIndex r;
  r.SetHashName(name);
  r.fileId = 1;
  r.blockOffset = 5000;
  r.blockLength = 77;
  for (int i = 0; i < 16; ++i) r.blockMd5Bytes[i] = static_cast<uint8_t>(md5Seed + i);
  return r;
}

// The bytes expected for one record: 12 of hashes, 16 of MD5, a 4-byte name length, then the name,
// its zero and 0x11 up to a multiple of four. For b.jet that is 32 + 6 = 38, padded to 40. Slots
// start 180 bytes apart, but the gap is not included here, since the last slot of a file ends with
// its padding.
Bytes Slot(const std::string& name, uint8_t md5Seed) {
  Bytes b;
  XPakIndex r = Remote(name, md5Seed);
  Put32(b, r.hashOffset), Put32(b, r.hashA), Put32(b, r.hashB);
  for (int i = 0; i < 16; ++i) b.push_back(static_cast<uint8_t>(md5Seed + i));
  Put32(b, static_cast<uint32_t>(name.size() + 1));
  PutText(b, name);
  b.push_back(0);
  while (b.size() % 4) b.push_back(0x11);
  return b;
}

Bytes Head(int32_t count) {
  Bytes b;
  PutText(b, "XPLI");
  // The 64-bit value at offset 12 tells where the slots start, here right behind the head. The
  // count stands at offset 20.
  Put32(b, 1), Put32(b, 0), Put64(b, 24), Put32(b, static_cast<uint32_t>(count));
  return b;
}

class LocalIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    XPathGuard::ResetRoots();
    // Only uasset counts as writable, which lets the deletion test move the pak folder elsewhere
    // and see its files kept.
    XPathGuard::SetAllowedRoots({mDir / "uasset"});
  }
  void TearDown() override { XPathGuard::ResetRoots(); }
  std::string Index() const { return mDir / "uasset/pakdex.smf"; }
  TempFolder mDir;
};

TEST_F(LocalIndex, NewFileAppendUpdateAndCaseFolding) {
  XPakLocalIndexFile index(Index());
  index.CreatePakLocalIndexFile();
  EXPECT_EQ(ReadFile(Index()),
            (Bytes{0x58, 0x50, 0x4C, 0x49, 1, 0, 0, 0, 0, 0, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote("abc.jet", 0x10), "abc.jet"));
  Bytes want = Head(1);
  Bytes slot = Slot("abc.jet", 0x10);
  EXPECT_EQ(slot.size(), 12u + 16 + 4 + 8);  // 7 bytes and the zero: no padding
  want.insert(want.end(), slot.begin(), slot.end());
  EXPECT_EQ(ReadFile(Index()), want);

  // The same name hash means the same slot: the record is rewritten in place, the count stays 1
  // and the file does not grow.
  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote("abc.jet", 0x40), "abc.jet"));
  Bytes updated = Head(1);
  slot = Slot("abc.jet", 0x40);
  updated.insert(updated.end(), slot.begin(), slot.end());
  EXPECT_EQ(ReadFile(Index()), updated);
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 1);
  EXPECT_TRUE(index.IsLocalPakIndexExist("ABC.JET"));
  EXPECT_FALSE(index.IsLocalPakIndexExist("abd.jet"));

  XPakLocalIndexFile reread(Index());
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  XPakLocalIndexFile::LocalPtr found;
  ASSERT_TRUE(reread.FindLocalPakIndex(Remote("abc.jet", 0), found));
  // A slot stores no fileId, offset or length, so the match cannot rest on them. The MD5 expected
  // is that of the second append.
  EXPECT_TRUE(found->IsSameBlock(Remote("abc.jet", 0x40)));
  EXPECT_EQ(found->bundleName, "abc.jet");
  EXPECT_EQ(found->localIndexPos, 0);
  // A new file replaced an old one whole: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(mDir.Path() / "uasset"), fs::directory_iterator()), 1);
}

TEST_F(LocalIndex, BatchWritesTheSameBytesAsOneAppendAfterAnother) {
  XPakLocalIndexFile one(Index());
  one.CreatePakLocalIndexFile();
  ASSERT_TRUE(one.AppendLocalPakIndexFile(Remote("old.jet", 1), "old.jet"));
  ASSERT_TRUE(one.AppendLocalPakIndexFile(Remote("abc.jet", 2), "abc.jet"));
  ASSERT_TRUE(one.AppendLocalPakIndexFile(Remote("old.jet", 3), "old.jet"));
  ASSERT_TRUE(one.AppendLocalPakIndexFile(Remote("def.jet", 4), "def.jet"));
  ASSERT_TRUE(one.AppendLocalPakIndexFile(Remote("abc.jet", 5), "abc.jet"));
  // Slots are old.jet 0, abc.jet 1, def.jet 2, each with its last version. The bytes are kept here
  // because the batch below writes to the same path.
  const Bytes want = ReadFile(Index());

  XPakLocalIndexFile batch(Index());
  batch.CreatePakLocalIndexFile();
  ASSERT_TRUE(batch.AppendLocalPakIndexFile(Remote("old.jet", 1), "old.jet"));
  // An update, two new names, a name twice (its last version wins) and one that does not fit.
  const XPakIndex r[] = {Remote("abc.jet", 2), Remote("old.jet", 3), Remote("def.jet", 4),
                         Remote("abc.jet", 5), Remote(std::string(148, 'm'), 6)};
  // One answer per input, in input order. The first abc.jet counts as accepted although the later
  // one replaces it, and the oversized name is refused without stopping the others.
  const std::vector<bool> accepted = batch.AppendLocalPakIndexBatch({{&r[0], "abc.jet"},
                                                                     {&r[1], "old.jet"},
                                                                     {&r[2], "def.jet"},
                                                                     {&r[3], "abc.jet"},
                                                                     {&r[4], std::string(148, 'm')}});
  EXPECT_EQ(accepted, (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(ReadFile(Index()), want);
  EXPECT_EQ(batch.indexCount, 3);
  EXPECT_EQ(batch.GetLocalIndexHashTable().Count(), 3);
  XPakLocalIndexFile::LocalPtr found;
  ASSERT_TRUE(batch.FindLocalPakIndex(Remote("abc.jet", 0), found));
  EXPECT_TRUE(found->IsSameBlock(Remote("abc.jet", 5)));
  // New names get their slots by first appearance, so abc.jet comes before def.jet although its
  // final version came later.
  EXPECT_EQ(found->localIndexPos, 1);

  // Records not made live (their block files could not be made durable): the file still reads
  // as before, the new slot past the count unseen and the old record not rewritten.
  const Bytes before = ReadFile(Index());
  const XPakIndex fresh = Remote("new.jet", 8), changed = Remote("old.jet", 9);
  // The function passed last decides whether the records go live, and false ends in an exception.
  // A new slot may already be on disk by then, because readers stop at the count, but old.jet sits
  // in a live slot and must not be touched before a yes.
  EXPECT_THROW(batch.AppendLocalPakIndexBatch({{&fresh, "new.jet"}, {&changed, "old.jet"}}, [] { return false; }),
               std::exception);
  const Bytes after = ReadFile(Index());
  ASSERT_GE(after.size(), before.size());
  EXPECT_EQ(Bytes(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size())), before);
  XPakLocalIndexFile reread(Index());
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  EXPECT_EQ(reread.indexCount, 3);
  EXPECT_FALSE(reread.IsLocalPakIndexExist("new.jet"));
  ASSERT_TRUE(reread.FindLocalPakIndex(Remote("old.jet", 0), found));
  EXPECT_TRUE(found->IsSameBlock(Remote("old.jet", 3)));
  EXPECT_FALSE(batch.IsLocalPakIndexExist("new.jet"));

  // A file that cannot be written leaves the table as the file is.
  fs::remove(Index());
  // A folder in the place of the file makes the write fail whatever rights the test runs with.
  fs::create_directory(Index());
  const XPakIndex late = Remote("late.jet", 7);
  EXPECT_THROW(batch.AppendLocalPakIndexBatch({{&late, "late.jet"}}), std::exception);
  EXPECT_FALSE(batch.IsLocalPakIndexExist("late.jet"));
  EXPECT_EQ(batch.indexCount, 3);
}

TEST_F(LocalIndex, SlotCapacityAndOversizedNames) {
  XPakLocalIndexFile index(Index());
  index.CreatePakLocalIndexFile();
  // 147 letters and the zero use up the 148 bytes that a slot has for the name: 180 - 12 - 16 - 4.
  const std::string longest(147, 'n');
  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote(longest, 1), longest));
  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote("b.jet", 2), "b.jet"));
  const Bytes file = ReadFile(Index());
  // The 147-byte name fills slot 0 exactly; slot 1 starts right behind it.
  EXPECT_EQ(Get32(file, 24 + 28), 148u);
  // Compared up to the end of the file, so this also shows that the last slot is not filled up to
  // 180 bytes.
  EXPECT_EQ(Bytes(file.begin() + 24 + 180, file.end()), Slot("b.jet", 2));
  const std::string tooLong(148, 'm');
  EXPECT_FALSE(index.AppendLocalPakIndexFile(Remote(tooLong, 3), tooLong));
  EXPECT_EQ(ReadFile(Index()), file);
  XPakLocalIndexFile reread(Index());
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  EXPECT_EQ(reread.GetLocalIndexHashTable().Count(), 2);
}

TEST_F(LocalIndex, DeletingPacksSlotsAndRemovesBlockFiles) {
  const std::string pakDir = mDir / "uasset/data/";
  XEngineVarient::SetAppUpdatePakPath(pakDir);
  XPakLocalIndexFile index(Index());
  index.CreatePakLocalIndexFile();
  for (const char* name : {"a.jet", "b.jet", "c.jet"}) {
    WriteFile(pakDir + name, Bytes{1, 2, 3});
    ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote(name, 9), name));
  }
  WriteFile(pakDir + "a.jet.meta", Bytes{1});
  WriteFile(mDir / "outside.jet", Bytes{1});
  XPakLocalIndexFile::LocalPtr first;
  ASSERT_TRUE(index.FindLocalPakIndex(Remote("a.jet", 0), first));
  // Slots leave no holes: b.jet and c.jet each move down by one and the file gets shorter. The
  // block file of a.jet and its .meta go as well.
  ASSERT_TRUE(index.DeleteFromLocalIndexFile({first}));
  Bytes want = Head(2);
  Bytes b = Slot("b.jet", 9), c = Slot("c.jet", 9);
  want.insert(want.end(), b.begin(), b.end());
  // b.jet needs 40 of its 180 bytes; the other 140 must be zero so that c.jet starts at 24 + 180 =
  // 204.
  want.resize(24 + 180, 0);
  want.insert(want.end(), c.begin(), c.end());
  EXPECT_EQ(ReadFile(Index()), want);
  EXPECT_FALSE(fs::exists(pakDir + "a.jet"));
  EXPECT_FALSE(fs::exists(pakDir + "a.jet.meta"));
  EXPECT_TRUE(fs::exists(pakDir + "b.jet"));
  EXPECT_FALSE(index.IsLocalPakIndexExist("a.jet"));
  XPakLocalIndexFile::LocalPtr last;
  ASSERT_TRUE(index.FindLocalPakIndex(Remote("c.jet", 0), last));
  EXPECT_EQ(last->localIndexPos, 1);
  EXPECT_TRUE(index.DeleteFromLocalIndexFile({}));

  // A record whose name climbs out of the pak folder loses its record, never a file outside.
  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote("../../outside.jet", 1), "../../outside.jet"));
  XPakLocalIndexFile::LocalPtr climber;
  ASSERT_TRUE(index.FindLocalPakIndex(Remote("../../outside.jet", 0), climber));
  // From uasset/data two steps up lead to the outside.jet written above. The call still succeeds,
  // since the record itself is gone.
  ASSERT_TRUE(index.DeleteFromLocalIndexFile({climber}));
  EXPECT_TRUE(fs::exists(mDir / "outside.jet"));
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 2);
  // Names are judged by the downloader's own rule, so what it would never write is never deleted.
  WriteFile(pakDir + "x\\y.jet", Bytes{1});
  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote("x\\y.jet", 1), "x\\y.jet"));
  XPakLocalIndexFile::LocalPtr slashed;
  ASSERT_TRUE(index.FindLocalPakIndex(Remote("x\\y.jet", 0), slashed));
  ASSERT_TRUE(index.DeleteFromLocalIndexFile({slashed}));
  // Ties the two rules together: if deletion accepted a name that the downloader refuses, one of
  // these two checks would fail.
  EXPECT_FALSE(XUpdateDownThread::IsSafeBundleName("x\\y.jet"));
  EXPECT_TRUE(fs::exists(pakDir + "x\\y.jet"));
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 2);
  // A pak folder that a script moved outside the writable folders loses no file.
  XEngineVarient::SetAppUpdatePakPath(mDir / "elsewhere/");
  WriteFile(mDir / "elsewhere/c.jet", Bytes{1});
  XPakLocalIndexFile::LocalPtr third;
  ASSERT_TRUE(index.FindLocalPakIndex(Remote("c.jet", 0), third));
  ASSERT_TRUE(index.DeleteFromLocalIndexFile({third}));
  EXPECT_TRUE(fs::exists(mDir / "elsewhere/c.jet"));
  // Put back so that the deletion by name below has a record that must survive it.
  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote("c.jet", 9), "c.jet"));
  XEngineVarient::SetAppUpdatePakPath(pakDir);

  // Deleting by name drops the record and saves, so the next start falls back to the pak.
  EXPECT_TRUE(index.DeleteByNameFromLocalIndexFile("B.JET"));
  // An unknown name counts as success, since there is nothing left to drop.
  EXPECT_TRUE(index.DeleteByNameFromLocalIndexFile("never.jet"));
  XPakLocalIndexFile reread(Index());
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  EXPECT_FALSE(reread.IsLocalPakIndexExist("b.jet"));
  EXPECT_TRUE(reread.IsLocalPakIndexExist("c.jet"));
  EXPECT_EQ(reread.indexCount, 1);
  XEngineVarient::SetAppUpdatePakPath(std::nullopt);
}

TEST_F(LocalIndex, DamagedFilesReadAsFalseAndKeepTheTable) {
  XPakLocalIndexFile index(Index());
  index.CreatePakLocalIndexFile();
  ASSERT_TRUE(index.AppendLocalPakIndexFile(Remote("keep.jet", 1), "keep.jet"));
  const Bytes good = ReadFile(Index());

  // Overwrites four bytes, lowest byte first, as the file stores its numbers. The cases use offset
  // 12 for the slot start, 20 for the count and 24 + 28 for the name length in slot 0.
  auto patched = [&](size_t at, uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  Bytes notLogo = good;
  notLogo[0] = 'Y';
  // The good file has 24 + 44 = 68 bytes, while a count of 2 would put a second slot at 204. Name
  // lengths of 1000 and 200 both exceed 148. Cutting three bytes takes only the padding of
  // keep.jet (32 + 9 = 41, padded to 44), and even that is refused.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"logo", notLogo},
      {"short head", Bytes(good.begin(), good.begin() + 20)},
      {"count beyond file", patched(20, 2)},
      {"huge count", patched(20, 0x7FFFFFFF)},
      {"negative count", patched(20, 0xFFFFFFFF)},
      {"offset inside head", patched(12, 8)},
      {"offset beyond file", patched(12, 100000)},
      {"name past end", patched(24 + 28, 1000)},
      {"name over slot", patched(24 + 28, 200)},
      {"truncated slot", Bytes(good.begin(), good.end() - 3)},
  };
  for (const auto& [what, bytes] : cases) {
    WriteFile(Index(), bytes);
    // The object already holds keep.jet. Its table may be replaced only once the whole file has
    // passed, or a damaged file would empty an index in use.
    EXPECT_FALSE(index.ReadPakLocalIndexFile()) << what;
    EXPECT_TRUE(index.IsLocalPakIndexExist("keep.jet")) << what;  // the table is as before
  }
  fs::remove(Index());
  EXPECT_FALSE(index.ReadPakLocalIndexFile());
  EXPECT_FALSE(XPakLocalIndexFile("").ReadPakLocalIndexFile());
  index.DestroyIndexFile();
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 0);
}

TEST_F(LocalIndex, AnotherIndexOffsetIsHonoured) {
  Bytes file;
  PutText(file, "XPLI");
  // Slots start at 40 here, so the reader must skip 16 bytes behind the head instead of assuming
  // 24.
  Put32(file, 1), Put32(file, 0), Put64(file, 40), Put32(file, 1);
  file.resize(40, 0);
  Bytes slot = Slot("x.jet", 3);
  file.insert(file.end(), slot.begin(), slot.end());
  WriteFile(Index(), file);
  XPakLocalIndexFile index(Index());
  ASSERT_TRUE(index.ReadPakLocalIndexFile());
  EXPECT_TRUE(index.IsLocalPakIndexExist("x.jet"));
  // Slots are counted from the stored offset: 40 + 2 * 180 = 400.
  EXPECT_EQ(index.GetLocalIndexOffset(2), 40 + 360);
}

TEST_F(LocalIndex, DownloadThreadsAppendWhileTheMainThreadLooksUp) {
  XPakLocalIndexFile index(Index());
  index.CreatePakLocalIndexFile();
  constexpr int kThreads = 4, kEach = 5;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&index, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i) + ".jet";
        // No name occurs twice, so each append needs a slot of its own. Two threads that worked
        // from the same count would write over each other and leave fewer than 20 records.
        index.AppendLocalPakIndexFile(Remote(name, static_cast<uint8_t>(i)), name);
      }
    });
  }
  int seen = 0;
  for (int round = 0; round < 200; ++round) seen += index.IsLocalPakIndexExist("t0_0.jet") ? 1 : 0;
  for (auto& w : workers) w.join();
  (void)seen;  // lookups only have to run beside the appends
  // Reread only after the joins, when no append can still be changing the file.
  XPakLocalIndexFile reread(Index());
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  EXPECT_EQ(reread.indexCount, kThreads * kEach);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      EXPECT_TRUE(reread.IsLocalPakIndexExist("t" + std::to_string(t) + "_" + std::to_string(i) + ".jet"));
    }
  }
}

}  // namespace
