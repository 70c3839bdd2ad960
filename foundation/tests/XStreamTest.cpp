/*
 * Checks the binary stream classes: a reader and a writer over memory, a file stream, and the
 * endian helpers. Bytes made by the writer are compared with literal layouts and then read back,
 * and the file stream must produce the same bytes as the memory writer. The rules at the end of
 * the data differ by class, so each has its own test. Wrapping an existing stream shares its
 * position and leaves it open when the wrapper is disposed.
 */
#include "foundation/XStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/XFileUtil.h"
#include "foundation/XStreamFile.h"

namespace {

// Takes ints so that character literals and values above 127 can stand in one list without
// narrowing errors.
XBytes B(std::initializer_list<int> v) {
  XBytes out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Each call starts from an empty writer, so the positions that decide padding count from 0.
XBytes Written(const std::function<void(XStreamWriter&)>& write) {
  XStreamWriter w;
  write(w);
  return *w.StreamToBytes();
}

// The layout is a four-byte count, the text, an optional zero that the count includes, then 0x11
// up to a multiple of four. "abcd" with its zero ends at 4 + 5 = 9, so three bytes follow.
TEST(XStream, StoredStringLayouts) {
  struct Case {
    const char* name;
    // Shows that padding follows the position in the stream, not the string's own length: from 2,
    // "abc" ends at 2 + 4 + 4 = 10 and gets two bytes. An empty string writes the count alone,
    // without zero or padding, even at 1.
    int prefix;  // bytes written before the string
    std::string text;
    bool endZero;
    XBytes expected;  // the bytes from the prefix on
  };
  const Case cases[] = {
      {"abcd zero end", 0, "abcd", true, B({5, 0, 0, 0, 'a', 'b', 'c', 'd', 0, 0x11, 0x11, 0x11})},
      {"abc zero end", 0, "abc", true, B({4, 0, 0, 0, 'a', 'b', 'c', 0})},
      {"ab no zero end", 0, "ab", false, B({2, 0, 0, 0, 'a', 'b', 0x11, 0x11})},
      {"abc at 2", 2, "abc", true, B({4, 0, 0, 0, 'a', 'b', 'c', 0, 0x11, 0x11})},
      {"empty at 1", 1, "", true, B({0, 0, 0, 0})},
      {"empty no zero end", 0, "", false, B({0, 0, 0, 0})},
      {"utf8", 0, "\xC3\xA9", true, B({3, 0, 0, 0, 0xC3, 0xA9, 0, 0x11})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XBytes bytes = Written([&](XStreamWriter& w) {
      for (int i = 0; i < c.prefix; ++i) w.WriteByte(0xEE);
      w.WriteString(c.text, c.endZero);
    });
    EXPECT_EQ(XBytes(bytes.begin() + c.prefix, bytes.end()), c.expected);

    XStreamReader r(bytes);
    // The reader must start at the same offset, or it would work out a different padding.
    r.SeekToBegin(c.prefix);
    EXPECT_EQ(r.ReadString(c.endZero), c.text);
    // The padding must be consumed too, so that the next value would start in the right place.
    EXPECT_EQ(r.GetPosition(), static_cast<int64_t>(bytes.size()));
  }
}

TEST(XStream, NumbersAreLittleEndianAndReadBigEndianOnRequest) {
  XBytes bytes = Written([](XStreamWriter& w) {
    w.WriteInt32(-2);
    w.WriteUInt32(0x01020304);
    w.WriteInt64(0x0102030405060708);
    w.WriteSingle(1.0f);
    w.WriteDouble(-0.5);
    // Written as two bytes, so it is read back below with ReadUInt16. ReadChar decodes UTF-8 and
    // would not give this value.
    w.WriteChar(u'\u20AC');
    w.WriteBoolean(true);
    // The two-byte letter becomes a single '?', one per character rather than one per byte.
    w.WriteChars("a\xC3\xA9z");
  });
  EXPECT_EQ(bytes, B({0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0x80, 0x3F,
                      0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 0xAC, 0x20, 1, 'a', '?', 'z'}));
  XStreamReader r(bytes);
  EXPECT_EQ(r.ReadInt32(), -2);
  EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
  EXPECT_EQ(r.ReadInt64(), 0x0102030405060708);
  EXPECT_EQ(r.ReadSingle(), 1.0f);
  EXPECT_EQ(r.ReadDouble(), -0.5);
  EXPECT_EQ(r.ReadUInt16(), 0x20ACu);
  EXPECT_TRUE(r.ReadBoolean());

  XStreamReader big(B({0, 0, 0, 5, 0x3F, 0x80, 0, 0, 0x12, 0x34, 0, 0, 0, 4, 'a', 'b', 'c', 0, 0x11, 0x11}));
  // The switch covers the string count as well: 0, 0, 0, 4 reads as 4.
  big.SetReadBigEndian(true);
  EXPECT_TRUE(big.IsReadBigEndian());
  EXPECT_EQ(big.ReadInt32(), 5);
  EXPECT_EQ(big.ReadSingle(), 1.0f);
  EXPECT_EQ(big.ReadInt16(), 0x1234);
  EXPECT_EQ(big.ReadString(true), "abc");
}

TEST(XStream, ReadsPastTheEndAreErrors) {
  XStreamReader r(B({1, 2, 3}));
  EXPECT_THROW(r.ReadInt32(), XEndOfStreamError);
  EXPECT_EQ(r.GetPosition(), 0);  // nothing consumed by the failed read
  // Gets bytes 1 and 2 because the failed four-byte read left the position at 0.
  EXPECT_EQ(r.ReadUInt16(), 0x0201);
  EXPECT_EQ(r.ReadByte(), 3);
  EXPECT_THROW(r.ReadByte(), XEndOfStreamError);
  EXPECT_THROW(r.ReadChar(), XEndOfStreamError);
  EXPECT_THROW(r.ReadInt64(), XEndOfStreamError);
}

TEST(XStream, LengthsFromTheDataBeyondTheBytesLeftAreRefused) {
  // A count of 2^31-1 with three bytes behind it: an error, not a huge allocation.
  XStreamReader huge(B({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'}));
  EXPECT_THROW(huge.ReadString(true), XEndOfStreamError);
  XStreamReader oneShort(B({4, 0, 0, 0, 'a', 'b', 'c'}));  // the zero end is missing
  EXPECT_THROW(oneShort.ReadString(true), XEndOfStreamError);
  // The text is complete at position 5, but the padding up to 8 is required.
  XStreamReader noPad(B({1, 0, 0, 0, 'a'}));  // padding cut off
  EXPECT_THROW(noPad.ReadString(false), XEndOfStreamError);
  // A count of -1 gives an empty string. Only the count is consumed, so 'x' remains unread.
  XStreamReader negative(B({0xFF, 0xFF, 0xFF, 0xFF, 'x'}));
  EXPECT_EQ(negative.ReadString(true), "");
  EXPECT_EQ(negative.GetPosition(), 4);
}

TEST(XStream, InvalidUtf8BecomesReplacementCharacters) {
  // The two padding bytes are 0 here instead of 0x11 and are accepted.
  XStreamReader r(B({6, 0, 0, 0, 'a', 0xFF, 0xE2, 0x82, 'b', 0xC0, 0, 0}));
  // 0xFF, the cut-off pair E2 82, and 0xC0 each become one replacement character. The literal is
  // split because 'b' would otherwise be read as part of the hex escape.
  EXPECT_EQ(r.ReadString(false), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  XStreamReader chars(B({'x', 0xE2, 0x82, 0xAC, 0x80, 'y'}));
  EXPECT_EQ(chars.ReadChar(), U'x');
  EXPECT_EQ(chars.ReadChar(), U'\u20AC');
  // Asks for five characters and gets the two that are left.
  EXPECT_EQ(chars.ReadChars(5), "\xEF\xBF\xBDy");
}

TEST(XStream, ReadStrToZero) {
  XStreamReader r(B({'a', 'b', 0, 'c'}));
  EXPECT_EQ(r.ReadStrToZero(256), "ab");
  // The zero is consumed but not returned.
  EXPECT_EQ(r.GetPosition(), 3);
  EXPECT_EQ(r.ReadStrToZero(256), "c");
  EXPECT_EQ(r.ReadStrToZero(256), std::nullopt);  // at the end

  XStreamReader zero(B({0}));
  // A zero at the very start gives nothing rather than an empty string, the same answer as at the
  // end of the data.
  EXPECT_EQ(zero.ReadStrToZero(256), std::nullopt);
  XStreamReader limited(B({'a', 'b', 'c', 0}));
  EXPECT_EQ(limited.ReadStrToZero(0), std::nullopt);
  // The limit stops the read before 'c', and the next call carries on from there.
  EXPECT_EQ(limited.ReadStrToZero(2), "ab");
  EXPECT_EQ(limited.GetPosition(), 2);
  EXPECT_EQ(XStream::ReadStrToZero(limited, XStream::ReadStrToZero_DefaultSize), "c");
}

TEST(XStream, ReaderBytesAndSeeking) {
  XStreamReader r(B({1, 2, 3, 4}));
  EXPECT_EQ(r.ReadBytes(10), B({1, 2, 3, 4}));
  EXPECT_EQ(r.ReadBytes(10), XBytes{});
  EXPECT_THROW(r.ReadBytes(-1), std::invalid_argument);
  // Three back from the end at 4 is position 1.
  r.Seek(-3, XStream::IntToSeekOrigin(2));
  EXPECT_EQ(r.GetLeftReadLength(), 3);
  EXPECT_EQ(*r.ReadToEnd(), B({2, 3, 4}));
  // Returns the whole content although the position is already at the end.
  EXPECT_EQ(*r.StreamToBytes(), B({1, 2, 3, 4}));
  EXPECT_THROW(r.SeekToBegin(-1), XStreamError);
  // An unknown number falls back to Begin.
  EXPECT_EQ(XStream::IntToSeekOrigin(5), XSeekOrigin::Begin);
  EXPECT_EQ(XStream::IntToSeekOrigin(1), XSeekOrigin::Current);
  r.Dispose();
  EXPECT_THROW(r.ReadByte(), XStreamError);
}

TEST(XStream, WrappedStreamsStayOpen) {
  auto memory = std::make_shared<XMemoryStream>(B({9, 8, 7}));
  memory->Seek(1, XSeekOrigin::Begin);
  std::unique_ptr<XStream> s = XStream::NewStreamByInput(memory);
  ASSERT_NE(dynamic_cast<XStreamReader*>(s.get()), nullptr);
  // Reading starts at the wrapped stream's current position, 1, not at its beginning.
  EXPECT_EQ(s->ReadByte(), 8);
  s->Dispose();
  EXPECT_FALSE(memory->IsClosed());
  EXPECT_EQ(memory->Position(), 2);
  EXPECT_EQ(XStream::NewStreamByInput(nullptr), nullptr);
}

TEST(XStream, WriterRangesAndBaseOperations) {
  XStreamWriter w;
  XBytes src = B({1, 2, 3, 4});
  // Offset 1 and count 2 take the bytes 2 and 3. The next call would need five source bytes, and
  // it must write nothing, as the content check below confirms.
  w.WriteBytes(src, 1, 2);
  EXPECT_THROW(w.WriteBytes(src, 3, 2), std::invalid_argument);
  EXPECT_EQ(w.ReadInt32(), 0);  // a writer does not read
  EXPECT_EQ(w.ReadToEnd(), std::nullopt);
  w.SeekToBegin(0);
  w.WriteByte(9);  // overwrites in place
  EXPECT_EQ(w.Bytes(), B({9, 3}));
  w.SeekToEnd(2);
  w.WriteByte(5);  // the gap reads as zeros
  EXPECT_EQ(w.Bytes(), B({9, 3, 0, 0, 5}));
}

TEST(XEndianConvert, ReverseToNumber) {
  float f = 1.0f;
  XEndianConvert::ReverseToNumber(f);
  // Compares bits, since the swapped value is no meaningful float. 0x3F800000 turns into
  // 0x0000803F, and a second swap restores it.
  EXPECT_EQ(std::bit_cast<uint32_t>(f), 0x0000803Fu);  // little-endian bytes 3F 80 00 00
  XEndianConvert::ReverseToNumber(f);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(XEndianConvert::SwapInt32(0x01020304), 0x04030201);
  EXPECT_EQ(XEndianConvert::SwapUInt16(0xABCD), 0xCDAB);
  EXPECT_EQ(XEndianConvert::SwapUInt64(0x0102030405060708ull), 0x0807060504030201ull);
  double d = 2.0;
  XEndianConvert::ReverseToNumber(d);
  XEndianConvert::ReverseToNumber(d);
  EXPECT_EQ(d, 2.0);
}

class XStreamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running side by side apart.
    dir = std::filesystem::temp_directory_path() /
          ("xstreamfile-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string PathOf(const char* name) { return (dir / name).string(); }
  std::filesystem::path dir;
};

TEST_F(XStreamFileTest, WritesTheSameBytesAsTheWriterAndReadsThemBack) {
  std::string path = PathOf("a.bin");
  {
    XStreamFile f(path, XFileMode::Create, XFileAccess::ReadWrite);
    f.WriteByte(0xEE);
    f.WriteString("abc", true);
    f.WriteInt64(-7);
    f.WriteChars("\xC3\xA9!");
    f.Flush();
    // 1 byte, then 4 + 4 for the string, 3 of padding up to 12, 8 for the integer and 2 characters
    // make 22.
    EXPECT_EQ(f.GetLength(), 22);
    f.SeekToBegin(1);
    EXPECT_EQ(f.ReadString(true), "abc");
    EXPECT_EQ(f.GetPosition(), 12);
    EXPECT_EQ(f.ReadInt64(), -7);
    EXPECT_EQ(f.ReadChars(2), "?!");
    f.Dispose();
  }
  XBytes expected = Written([](XStreamWriter& w) {
    w.WriteByte(0xEE);
    w.WriteString("abc", true);
    w.WriteInt64(-7);
    w.WriteChars("\xC3\xA9!");
  });
  std::ifstream in(path, std::ios::binary);
  XBytes onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(onDisk, expected);
}

TEST_F(XStreamFileTest, EndOfFileRules) {
  std::string path = PathOf("b.bin");
  {
    std::ofstream out(path, std::ios::binary);
    out.write("\x01\x02\x03\x04\x05", 5);
  }
  XStreamFile f(path, XFileMode::Open, XFileAccess::Read);
  f.SeekToBegin(1);
  XBytes tail = f.ReadBytes(10);  // exactly 10, zero-filled past the end
  EXPECT_EQ(tail, B({2, 3, 4, 5, 0, 0, 0, 0, 0, 0}));
  // At the end of a file a single byte fails with overflow_error, whereas the memory reader throws
  // XEndOfStreamError.
  EXPECT_THROW(f.ReadByte(), std::overflow_error);
  EXPECT_THROW(f.ReadChar(), std::overflow_error);
  // Leaves three bytes, one too few for the integer.
  f.SeekToEnd(-3);
  EXPECT_THROW(f.ReadInt32(), XEndOfStreamError);  // not stale scratch bytes
  EXPECT_THROW(f.ReadBytes(-1), std::invalid_argument);
  EXPECT_THROW(f.ReadBytes(XFileUtil::XFILE_READ_BYTES_LIMIT.load() + 1), XStreamError);
  f.SeekToBegin(0);
  f.SetReadBigEndian(true);
  EXPECT_EQ(f.ReadUInt32(), 0x01020304u);
  EXPECT_THROW(f.WriteByte(1), XStreamError);  // opened for reading

  // A stored length beyond the file is refused before anything is allocated.
  std::string bad = PathOf("c.bin");
  {
    std::ofstream out(bad, std::ios::binary);
    // The literal is split so that "ab" is not taken into the hex escape.
    out.write("\xFF\xFF\xFF\x7F" "ab", 6);
  }
  XStreamFile g(bad, XFileMode::Open, XFileAccess::Read);
  EXPECT_THROW(g.ReadString(true), XEndOfStreamError);
}

TEST_F(XStreamFileTest, OpenModes) {
  // The steps below share this path, and each relies on the content the previous one left.
  std::string path = PathOf("m.bin");
  EXPECT_THROW(XStreamFile(path, XFileMode::Open, XFileAccess::Read), std::system_error);
  EXPECT_THROW(XStreamFile(path, XFileMode::Create, XFileAccess::Read), std::invalid_argument);
  {
    // CreateNew succeeds only if the path is free, so the refused Create above must not have left
    // a file.
    XStreamFile f(path, XFileMode::CreateNew, XFileAccess::Write);
    f.WriteUInt32(1);
  }
  EXPECT_THROW(XStreamFile(path, XFileMode::CreateNew, XFileAccess::Write), std::system_error);
  {
    XStreamFile f(path, XFileMode::Append, XFileAccess::Write);
    EXPECT_EQ(f.GetPosition(), 4);
    f.WriteUInt32(2);
  }
  {
    XStreamFile f(path, XFileMode::OpenOrCreate, XFileAccess::ReadWrite);
    EXPECT_EQ(f.GetLength(), 8);
    EXPECT_EQ(f.ReadUInt32(), 1u);
    // Reading and writing share one position. After four bytes are read, the 3 replaces the 2 that
    // was appended.
    f.WriteUInt32(3);  // read then write at the same position
    f.SeekToBegin(4);
    EXPECT_EQ(f.ReadUInt32(), 3u);
  }
  {
    XStreamFile f(path, XFileMode::Truncate, XFileAccess::Write);
    EXPECT_EQ(f.GetLength(), 0);
  }
  EXPECT_THROW(XStreamFile(dir.string(), XFileMode::Open, XFileAccess::Read), std::system_error);

  auto file = std::make_shared<XFileStream>(path, XFileMode::Open, XFileAccess::ReadWrite);
  std::unique_ptr<XStream> wrapped = XStream::NewStreamByInput(file);
  ASSERT_NE(dynamic_cast<XStreamFile*>(wrapped.get()), nullptr);
  // Goes into the emptied file, and the shared position moves to 4.
  wrapped->WriteInt32(5);
  wrapped->Dispose();
  EXPECT_EQ(file->Position(), 4);  // still open
  file->Seek(0, XSeekOrigin::Begin);
  uint8_t b[4];
  EXPECT_EQ(file->Read(b, 4), 4u);
  EXPECT_EQ(b[0], 5);
}

}  // namespace
