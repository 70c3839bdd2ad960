// Byte layouts of the pak head, index records and blocks.

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/XCrypt.h"
#include "foundation/XStream.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "pak/tests/PakTestUtil.h"

using namespace paktest;

namespace {

// Compares the pak head, index record and block layouts with bytes built by hand, then reads them
// back. The head takes 108 bytes, an index record 44, and a block has its own small head with
// flags, name and two lengths before the data. Two static switches steer how XPakFileBlock writes,
// so the fixture puts them back after each of its tests: cipher on, compression off. Tests that
// set only one switch, or none at first, rely on that state.
class BlockSwitches : public ::testing::Test {
 protected:
  void TearDown() override {
    // The last case of the layout test leaves the cipher off and compression on. Without this
    // reset the short-bundle test, which expects a throw before it touches a switch, would fail.
    XPakFileBlock::isEncryptPakBlock = true;
    XPakFileBlock::isCompressPakBlock = false;
  }
};

TEST(PakHead, WritesThe108BytesInTableOrder) {
  XPakFileHead head;
  head.osLogo = "ando";
  head.major = 1, head.minor = 2, head.build = 3, head.revision = 4, head.buildtimestamp = 0x01020304;
  head.pakFileId = 0, head.pakFileCnt = 3, head.pakBlockCnt = 500, head.pakPartId = 0;
  // The index starts right behind the head, and room for 500 records puts the data at 108 + 22000
  // = 22108, though only 7 are in use. The data length needs more than 32 bits, so a field cut to
  // four bytes would show.
  head.indexOffset = 108, head.indexCount = 7, head.dataOffset = 108 + 500 * 44, head.dataLength = 0x1122334455;
  XStreamWriter writer;
  head.WritePakFileHead(writer);
  Bytes want;
  PutText(want, "DOABKYWKXPAKVSQKBHTYXPLKRNMWQUIK");
  Put32(want, 1), Put32(want, 0);
  PutText(want, "ando");
  for (uint32_t v : {1u, 2u, 3u, 4u, 0x01020304u, 0u, 3u, 500u, 0u}) Put32(want, v);
  Put64(want, 108), Put32(want, 7), Put64(want, 108 + 500 * 44), Put64(want, 0x1122334455);
  ASSERT_EQ(want.size(), 108u);
  EXPECT_EQ(*writer.StreamToBytes(), want);

  XPakFileHead back;
  XStreamReader reader(want);
  ASSERT_TRUE(back.ReadPakFileHead(reader));
  EXPECT_EQ(back.osLogo, "ando");
  EXPECT_EQ(back.pakBlockCnt, 500);
  EXPECT_EQ(back.dataLength, 0x1122334455);
  EXPECT_EQ(back.buildtimestamp, 0x01020304u);
  EXPECT_EQ(back.buildtime.size(), 14u);  // set from the time stamp
}

TEST(PakHead, LogoCheckLooksOnlyAtBytes8To11) {
  Bytes head(108, 0);
  engine::LogCapture log;
  std::fill(head.begin(), head.begin() + 32, 'X');  // the work logo
  XPakFileHead h;
  XStreamReader work(head);
  EXPECT_FALSE(h.ReadPakFileHead(work));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "fileLogo err"));
  std::fill(head.begin(), head.begin() + 32, '?');
  std::copy_n("XPAK", 4, head.begin() + 8);
  XStreamReader odd(head);
  EXPECT_TRUE(h.ReadPakFileHead(odd));
  // These 60 bytes carry the accepted logo but end after the four version numbers (44 + 16).
  // Running out of bytes throws, while a wrong logo only returns false.
  XStreamReader shortHead(Bytes(head.begin(), head.begin() + 60));
  EXPECT_THROW(h.ReadPakFileHead(shortHead), XStreamError);
}

TEST(PakIndex, RecordIs44Bytes) {
  XPakIndex record;
  record.SetHashName("ABC");  // same hashes as abc
  record.fileId = 2;
  // Wider than 32 bits, to show that the offset takes eight bytes: 12 + 4 + 8 + 4 + 16 = 44.
  record.blockOffset = 0x0102030405;
  record.blockLength = 999;
  for (int i = 0; i < 16; ++i) record.blockMd5Bytes[i] = static_cast<uint8_t>(0xA0 + i);
  XStreamWriter writer;
  record.WritePakIndex(writer);
  Bytes want;
  Put32(want, 0xD839C6EA), Put32(want, 0xBAF5FCA4), Put32(want, 0x6BD1E100), Put32(want, 2);
  Put64(want, 0x0102030405), Put32(want, 999);
  for (int i = 0; i < 16; ++i) want.push_back(static_cast<uint8_t>(0xA0 + i));
  EXPECT_EQ(*writer.StreamToBytes(), want);
  XPakIndex back;
  XStreamReader reader(want);
  back.ReadPakIndex(reader);
  EXPECT_TRUE(back.IsSameHashName(record));
  EXPECT_TRUE(back.IsSameBlock(record));
  EXPECT_EQ(back.blockOffset, record.blockOffset);
  XStreamReader cut(Bytes(want.begin(), want.end() - 1));
  EXPECT_THROW(back.ReadPakIndex(cut), XStreamError);
}

TEST(PakIndex, IndexLongerThanItsBytesIsRefusedBeforeReading) {
  XPakFile pak;
  pak.indexCount = 3;
  XStreamReader reader(Bytes(44 * 2, 0));
  EXPECT_THROW(pak.ReadPakFileIndex(reader), XStreamError);
  EXPECT_EQ(pak.GetIndexHashTable().Count(), 0);
  // A negative count would pass a plain size comparison, since -1 * 44 is below 88, so it needs a
  // refusal too.
  pak.indexCount = -1;
  EXPECT_THROW(pak.ReadPakFileIndex(reader), XStreamError);
}

// The fixed block layout for a 5-byte name: 12 + (4 + 8) bytes, then the two lengths.
Bytes BlockPrefix(uint32_t flags, int32_t cryptLen, int32_t dataLen) {
  Bytes b;
  PutText(b, "XPBB");
  Put32(b, 1), Put32(b, flags), Put32(b, 6);
  PutText(b, "a.jet");
  // The length 6 counts the closing zero, and 0x11 fills the name up to 8 bytes. This puts the
  // enciphered length at offset 24, the data length at 28 and the data at 32, which the tests
  // below read and patch.
  b.push_back(0), b.push_back(0x11), b.push_back(0x11);
  Put32(b, static_cast<uint32_t>(cryptLen)), Put32(b, static_cast<uint32_t>(dataLen));
  return b;
}

TEST_F(BlockSwitches, BlockLayoutForEachFlagAndTheCompressionThreshold) {
  struct Case {
    bool encrypt, compress;
    size_t size;
    uint32_t flags;
  };
  // Flag 1 marks enciphered data, flag 2 compressed data. 2049 bytes are compressed and 2048 are
  // not, so flag 2 can be missing although the switch is on.
  const Case cases[] = {
      {false, false, 300, 0}, {true, false, 300, 1},   {false, true, 2049, 2},
      {true, true, 2049, 3},  {true, true, 2048, 1},   {false, true, 2048, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " size " << c.size);
    XPakFileBlock::isEncryptPakBlock = c.encrypt;
    XPakFileBlock::isCompressPakBlock = c.compress;
    const Bytes plain = BundleBytes(c.size, 3);
    const Bytes block = XPakFileBlock::WritePakBlockBytes("a.jet", plain);
    const int32_t cryptLen = c.encrypt ? 128 : 0;
    Bytes data = plain;
    // The bundle name is the key, and only the first 128 bytes are enciphered.
    if (c.encrypt) XCrypt::XEncrypt("a.jet", std::span<uint8_t>(data), 128);
    if (c.flags & 2) {
      // Compressed data differ from the plain ones and are shorter.
      const int32_t dataLen = static_cast<int32_t>(Get32(block, 28));
      EXPECT_EQ(Bytes(block.begin(), block.begin() + 32), BlockPrefix(c.flags, cryptLen, dataLen));
      EXPECT_EQ(block.size(), 32u + dataLen);
      EXPECT_LT(dataLen, static_cast<int32_t>(c.size));
    } else {
      Bytes want = BlockPrefix(c.flags, cryptLen, static_cast<int32_t>(c.size));
      want.insert(want.end(), data.begin(), data.end());
      EXPECT_EQ(block, want);
    }
    std::optional<std::string> name;
    EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(block, name), plain);
    EXPECT_EQ(name, "a.jet");
    uint32_t flags = 99;
    XStreamReader head(block);
    EXPECT_EQ(XPakFileBlock::ReadPakBlockHead(head, flags), "a.jet");
    EXPECT_EQ(flags, c.flags);
  }
}

TEST_F(BlockSwitches, ShortBundlesCannotBeEncipheredButStillBeReadAndWrittenPlain) {
  for (size_t n : {0u, 3u, 127u}) {
    // The writer enciphers a fixed 128 bytes, so even 127 bytes throw instead of being enciphered
    // in part.
    EXPECT_THROW(XPakFileBlock::WritePakBlockBytes("a.jet", BundleBytes(n, 5)), std::out_of_range) << n;
    XPakFileBlock::isEncryptPakBlock = false;
    const Bytes plain = BundleBytes(n, 5);
    const Bytes block = XPakFileBlock::WritePakBlockBytes("a.jet", plain);
    EXPECT_EQ(Get32(block, 24), 0u) << n;
    std::optional<std::string> name;
    EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(block, name), plain) << n;
    XPakFileBlock::isEncryptPakBlock = true;
  }
  // A block written by an older builder, enciphered only as far as its 7 bytes go, still reads.
  Bytes data = BundleBytes(7, 5);
  const Bytes plain = data;
  XCrypt::XEncrypt("a.jet", std::span<uint8_t>(data), 7);
  // The reader goes by the enciphered length stored in the block, here 7, and not by the writer's
  // 128.
  Bytes old = BlockPrefix(1, 7, 7);
  old.insert(old.end(), data.begin(), data.end());
  std::optional<std::string> name;
  EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(old, name), plain);
}

TEST_F(BlockSwitches, NonBlocksPassThroughAndDamagedBlocksAreRefused) {
  std::optional<std::string> name = "old";
  const Bytes logoOnly = {'X', 'P', 'B', 'B'};
  EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(logoOnly, name), logoOnly);
  EXPECT_FALSE(name);
  const Bytes plain = BundleBytes(500, 1);
  EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(plain, name), plain);
  EXPECT_FALSE(XPakFileBlock::ReadPakBlockBytes(std::nullopt, name));

  XPakFileBlock::isCompressPakBlock = true;
  const Bytes block = XPakFileBlock::WritePakBlockBytes("a.jet", BundleBytes(5000, 2));
  // Every cut of a block is either refused or (too short to be one) handed back: never read past.
  for (size_t cut = 5; cut < block.size(); ++cut) {
    Bytes part(block.begin(), block.begin() + cut);
    EXPECT_FALSE(XPakFileBlock::ReadPakBlockBytes(part, name).has_value()) << cut;
  }
  struct Patch {
    size_t at;
    uint32_t value;
  };
  // Offset 12 is the name length, 24 the enciphered length, 28 the data length. Read as signed,
  // 0xFFFFFFF0 is -16; 0x7FFFFFFF added to a position would overflow 32 bits; 6000 is more than
  // the whole 5000-byte bundle.
  for (Patch p : {Patch{12, 0x7FFFFFFF}, Patch{24, 0xFFFFFFFF}, Patch{28, 0x7FFFFFFF}, Patch{28, 0xFFFFFFF0},
                  Patch{24, 6000}}) {
    Bytes bad = block;
    for (int i = 0; i < 4; ++i) bad[p.at + i] = static_cast<uint8_t>(p.value >> (8 * i));
    EXPECT_FALSE(XPakFileBlock::ReadPakBlockBytes(bad, name).has_value()) << p.at;
  }
  // An empty stored name means "not a block".
  Bytes unnamed = {'X', 'P', 'B', 'B', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9};
  EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(unnamed, name), unnamed);
  // A failed decompression is logged with the name.
  Bytes broken = block;
  // Offset 40 lies behind the 32-byte head, so the name and lengths still read and the damage
  // shows only in decompression.
  broken[40] ^= 0xFF;
  broken[41] ^= 0xFF;
  engine::LogCapture log;
  EXPECT_FALSE(XPakFileBlock::ReadPakBlockBytes(broken, name).has_value());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "decompress failed | a.jet"));
}

TEST_F(BlockSwitches, LocalFormDecompressesButKeepsTheCipher) {
  XPakFileBlock::isCompressPakBlock = true;
  const Bytes plain = BundleBytes(9000, 4);
  const Bytes block = XPakFileBlock::WritePakBlockBytes("dir/b.jet", plain);
  std::optional<std::string> name;
  auto local = XPakFileBlock::WriteLocalPakBlockBytes(block, name);
  ASSERT_TRUE(local);
  EXPECT_EQ(name, "dir/b.jet");
  // The pak form had flags 3; the compression bit is gone and the cipher bit stays, with the first
  // 128 of the 9000 bytes still enciphered.
  EXPECT_EQ(Get32(*local, 8), 1u);
  Bytes enciphered = plain;
  XCrypt::XEncrypt("dir/b.jet", std::span<uint8_t>(enciphered), 128);
  EXPECT_EQ(Bytes(local->end() - 9000, local->end()), enciphered);
  EXPECT_EQ(XPakFileBlock::ReadPakBlockBytes(*local, name), plain);
  // ReadPakBlockBytes hands back data that are no block; this call returns nothing for them.
  EXPECT_FALSE(XPakFileBlock::WriteLocalPakBlockBytes(plain, name));
  EXPECT_FALSE(XPakFileBlock::WriteLocalPakBlockBytes(std::nullopt, name));
}

TEST(PakPaths, PartFileNames) {
  struct Case {
    int id;
    std::string path, want;
  };
  const Case cases[] = {{0, "a/pak.xmf", "a/pak.xmf"},
                        {2, "a/pak.xmf", "a/pak_2.xmf"},
                        {-1, "x/y.bin", "x/y.bin"},
                        {1, "https://cdn.example/res/pak.xmf", "https://cdn.example/res/pak_1.xmf"},
                        {3, "a.b/pak", "a_3.xmf"}};  // everything from the last "." goes
  // An id of 0 or below leaves the path alone; a higher one puts its number before a fixed .xmf.
  // In the last case the only dot is in the folder name, so "b/pak" is lost with it.
  for (const Case& c : cases) EXPECT_EQ(XPakFile::FormatPakExtraPath(c.id, c.path), c.want);
  XPakFile pak("a/pak.xmf", false);
  pak.pakFileCnt = 3;
  EXPECT_EQ(pak.GetAllPakFilePaths(), (std::vector<std::string>{"a/pak.xmf", "a/pak_1.xmf", "a/pak_2.xmf"}));
  EXPECT_TRUE(XPakFile().GetAllPakFilePaths().empty());
}

}  // namespace
