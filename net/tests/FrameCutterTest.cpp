// Cutting received bytes into frames: one table of reads and what the scripts' side must see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/XNetFrame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The length field counts the id and the payload but not itself, so two payload bytes give 6 and a
// frame of 10 bytes. An override writes a false length while the real bytes stay; 0xFFFFFFFF means
// no override and so cannot be used as a test length.
Bytes Frame(uint32_t msgId, const Bytes& payload, uint32_t lengthOverride = 0xFFFFFFFFu) {
  Bytes out(8);
  XNetFrame::WriteBE32(out.data(), lengthOverride != 0xFFFFFFFFu ? lengthOverride : uint32_t(payload.size() + 4));
  XNetFrame::WriteBE32(out.data() + 4, msgId);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Records what the cutter delivers as text: "key:N", "msg:<bytes as hex>".
struct Recorder : XNetFrameCutter::Sink {
  std::vector<std::string> seen;
  void OnAcceptKey(uint32_t key) override { seen.push_back("key:" + std::to_string(key)); }
  void OnScriptMessage(std::span<const uint8_t> payload) override {
    std::string s = "msg:";
    for (uint8_t b : payload) {
      static const char* hex = "0123456789abcdef";
      s += hex[b >> 4];
      s += hex[b & 15];
    }
    seen.push_back(s);
  }
};

struct Case {
  const char* name;
  std::vector<Bytes> reads;           // one Append per read
  std::vector<std::string> delivered;  // in order
  size_t buffered;                    // bytes waiting after the last read
  bool fails;                          // the last read fails the cut
};

TEST(FrameCutter, Table) {
  const Bytes ab{0xAB, 0xCD};
  const Bytes frameA = Frame(0, ab);
  const Bytes frameB = Frame(0, {0x01});
  // Numbers behind the rows: key bytes 0, 0, 1, 2 read high byte first make 1 * 256 + 2 = 258.
  // Half of frameB is 6 of its 9 bytes, all still waiting. The length 0xFFFFFFFD plus the 4 bytes
  // of its own field would wrap to 1 in 32 bits and look tiny. The frame at the cap has 8 header
  // and 2 payload bytes, so 10 wait.
  const std::vector<Case> cases = {
      {"two frames in one read", {Cat({frameA, frameB})}, {"msg:abcd", "msg:01"}, 0, false},
      {"split inside the length field",
       {Bytes(frameA.begin(), frameA.begin() + 2), Bytes(frameA.begin() + 2, frameA.end())},
       {"msg:abcd"},
       0,
       false},
      {"split inside the payload, kept until its last byte",
       {Bytes(frameA.begin(), frameA.end() - 1), Bytes(frameA.end() - 1, frameA.end())},
       {"msg:abcd"},
       0,
       false},
      {"exactly four bytes waiting", {Bytes(frameA.begin(), frameA.begin() + 4)}, {}, 4, false},
      {"one and a half frames", {Cat({frameA, Bytes(frameB.begin(), frameB.begin() + 6)})}, {"msg:abcd"}, 6, false},
      {"empty payload", {Frame(0, {})}, {"msg:"}, 0, false},
      {"unknown id dropped, next delivered", {Cat({Frame(7, {1, 2, 3}), frameB})}, {"msg:01"}, 0, false},
      {"accept frame sets the key, extra bytes ignored", {Frame(1, {0, 0, 1, 2, 9})}, {"key:258"}, 0, false},
      {"length below 4", {Cat({frameA, Frame(0, {}, 3)})}, {"msg:abcd"}, 0, true},
      {"length 0", {Frame(0, {}, 0)}, {}, 0, true},
      {"accept frame with fewer than four key bytes", {Frame(1, {1, 2, 3})}, {}, 0, true},
      {"length over the cap", {Frame(0, {}, 1024 + 1)}, {}, 0, true},
      {"length that would wrap in 32 bits", {Frame(0, {}, 0xFFFFFFFDu)}, {}, 0, true},
      {"length at the cap waits for its bytes", {Frame(0, {1, 2}, 1024)}, {}, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XNetFrameCutter cutter(1024);
    Recorder sink;
    std::optional<std::string> failure;
    // Each read overwrites the result, so only the last one is checked; a row that is to fail has
    // to do so in its last read.
    for (const auto& read : c.reads) failure = cutter.Append(read, sink);
    // Frames completed before the fault in the same read are still delivered, as the "length below
    // 4" row shows, while a failed cut leaves 0 bytes buffered.
    EXPECT_EQ(sink.seen, c.delivered);
    EXPECT_EQ(cutter.Buffered(), c.buffered);
    EXPECT_EQ(failure.has_value(), c.fails) << failure.value_or("");
  }
}

TEST(FrameCutter, ByteByByteDeliversEveryFrameOnce) {
  Bytes stream;
  // Frame i carries i bytes of value i, so the size and the content both show which frame arrived:
  // the first is empty and the third is 0202.
  for (int i = 0; i < 50; ++i) stream = Cat({stream, Frame(0, Bytes(size_t(i), uint8_t(i)))});
  XNetFrameCutter cutter(1024);
  Recorder sink;
  // The variable b holds another byte on the next turn, so the cutter has to keep its own copy of
  // what it was given.
  for (uint8_t b : stream) ASSERT_FALSE(cutter.Append(std::span<const uint8_t>(&b, 1), sink));
  ASSERT_EQ(sink.seen.size(), 50u);
  EXPECT_EQ(sink.seen[0], "msg:");
  EXPECT_EQ(sink.seen[2], "msg:0202");
  EXPECT_EQ(cutter.Buffered(), 0u);
}

TEST(FrameCutter, FailureTextsNameTheFault) {
  XNetFrameCutter cutter(1024);
  Recorder sink;
  // One cutter takes all these reads, so each text also shows that the bytes of the failure before
  // it are gone; leftovers would shift the next length field.
  EXPECT_EQ(cutter.Append(Frame(0, {}, 2), sink).value_or(""), "frame length 2 below 4");
  EXPECT_EQ(cutter.Append(Frame(0, {}, 5000), sink).value_or(""), "frame length 5000 over the limit 1024");
  // The length here is 5, and taking off the 4 bytes of the id leaves the 1 key byte named in the
  // text.
  EXPECT_EQ(cutter.Append(Frame(1, {1}), sink).value_or(""), "accept frame with 1 key bytes");
  // After a failure the buffer starts afresh.
  EXPECT_FALSE(cutter.Append(Frame(0, {5}), sink));
  EXPECT_EQ(sink.seen, std::vector<std::string>{"msg:05"});
}

}  // namespace
