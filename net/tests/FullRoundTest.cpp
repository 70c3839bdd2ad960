// One full round on each transport against its loopback server: connect, accept frame, messages,
// then sends enciphered exactly as the block cipher says, the key raised per frame and wrapping
// at 2^32 to plain.
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "foundation/XCrypt.h"
#include "net/XTcpSocket.h"
#include "net/XWebSocket.h"

using namespace nettest;

namespace {

struct TcpSide {
  using Client = XTcpClient;
  LoopbackTcpServer server;
  void Send(Bytes b) { server.Send(std::move(b)); }
};
struct WsSide {
  using Client = XWebClient;
  LoopbackWsServer server;
  void Send(Bytes b) { server.SendBinary(std::move(b)); }
};

template <class Side>
struct FullRound : ::testing::Test {
  Side side;
  std::shared_ptr<typename Side::Client> client = std::make_shared<typename Side::Client>(11);
  std::shared_ptr<Recorder> script = std::make_shared<Recorder>();

  bool WaitCodes(size_t n) {
    return PumpUntil(*client, [&] { return script->calls.size() >= n; });
  }
  // Sends the payload and returns the frame the server received.
  RawFrame SendAndReceive(const Bytes& payload, uint32_t msgId = 0) {
    XNetStreamWriter w;
    w.SetMsgId(msgId);
    w.WriteBytes(payload);
    client->SendTo(w);
    auto frame = side.server.Inbox().Next();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(RawFrame{});
  }
  static Bytes Enciphered(uint32_t key, Bytes plain) {
    XCrypt::XEncrypt(key, plain);
    return plain;
  }
};
using Sides = ::testing::Types<TcpSide, WsSide>;
TYPED_TEST_SUITE(FullRound, Sides);

TYPED_TEST(FullRound, CodesPayloadsAndEncipheredSends) {
  auto& client = *this->client;
  client.BindNetVatra(this->script);
  client.ConnectTo("127.0.0.1", this->side.server.Port(), false, 2000);
  ASSERT_TRUE(this->WaitCodes(1));
  ASSERT_TRUE(this->side.server.WaitForPeer());

  const uint32_t key = 0x9E3779B9u;
  this->side.Send(Cat({AcceptFrame(key), Frame(0, {1, 2, 3}), Frame(0, {4})}));
  ASSERT_TRUE(this->WaitCodes(4));
  EXPECT_EQ(this->script->Codes(), (std::vector<int32_t>{1, 11, 501, 501}));
  EXPECT_EQ(this->script->calls[2].payload, (Bytes{1, 2, 3}));
  EXPECT_EQ(this->script->calls[3].payload, Bytes{4});

  // A 10-byte payload: two whole words enciphered, the last two bytes plain, length 14.
  const Bytes ten{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};
  RawFrame first = this->SendAndReceive(ten, 42);
  EXPECT_EQ(first.length, 14u);
  EXPECT_EQ(first.msgId, 42u);
  EXPECT_EQ(first.payload, this->Enciphered(key, ten));
  EXPECT_NE(Bytes(first.payload.begin(), first.payload.begin() + 8), Bytes(ten.begin(), ten.begin() + 8));
  EXPECT_EQ(Bytes(first.payload.begin() + 8, first.payload.end()), (Bytes{0x18, 0x19}));
  Bytes back = first.payload;
  XCrypt::XDecrypt(key, back);
  EXPECT_EQ(back, ten);

  // The key goes up by one per frame.
  RawFrame second = this->SendAndReceive(ten);
  EXPECT_EQ(second.payload, this->Enciphered(key + 1, ten));
  EXPECT_EQ(client.GetSendEncryptKey(), key + 2);

  // A new accept frame replaces the key; after the frame sent under 2^32 - 1 it wraps to 0 and
  // payloads go out plain.
  this->side.Send(AcceptFrame(0xFFFFFFFFu));
  ASSERT_TRUE(this->WaitCodes(5));
  EXPECT_EQ(this->script->calls[4].code, 11);
  RawFrame last = this->SendAndReceive(ten);
  EXPECT_EQ(last.payload, this->Enciphered(0xFFFFFFFFu, ten));
  EXPECT_EQ(client.GetSendEncryptKey(), 0u);
  RawFrame plain = this->SendAndReceive(ten);
  EXPECT_EQ(plain.payload, ten);

  // Messages keep flowing in order after all of that.
  this->side.Send(Cat({Frame(0, {7}), Frame(0, {8})}));
  ASSERT_TRUE(this->WaitCodes(7));
  EXPECT_EQ(this->script->calls[5].payload, Bytes{7});
  EXPECT_EQ(this->script->calls[6].payload, Bytes{8});
  client.XDestroy();
}

}  // namespace
