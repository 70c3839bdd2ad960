// The TCP transport against real loopback servers.
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "engine/Log.h"
#include "net/XTcpSocket.h"

using namespace nettest;

namespace {

// Gives each test its own client and Recorder. The recorder is bound before any connect, so the
// first code is already recorded. GoogleTest runs TearDown even after a failed ASSERT, so XDestroy
// is reached on that path too.
struct TcpFixture : ::testing::Test {
  std::shared_ptr<XTcpClient> client = std::make_shared<XTcpClient>(7);
  std::shared_ptr<Recorder> script = std::make_shared<Recorder>();
  void SetUp() override { client->BindNetVatra(script); }
  void TearDown() override { client->XDestroy(); }
  // Pumps the client until the script holds n calls in total, not n new ones, so tests pass
  // running totals: 1 after the connect, then 4, then 5. It returns as soon as at least n are
  // there; the exact comparison of Codes() that follows is what catches a wrong or extra call.
  bool WaitCodes(size_t n, std::chrono::milliseconds wait = 3s) {
    return PumpUntil(*client, [&] { return script->calls.size() >= n; }, wait);
  }
};

TEST_F(TcpFixture, ConnectAcceptMessagesInOrderThenPlainSendBeforeKey) {
  LoopbackTcpServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_TRUE(client->IsConnected());

  // Before any accept frame the payload goes out plain.
  XNetStreamWriter w;
  w.SetMsgId(3);
  w.WriteLuaBuffer("hello");
  client->SendTo(w);
  auto plain = server.Inbox().Next();
  ASSERT_TRUE(plain);
  // The length counts four bytes more than the payload: 5 for "hello" plus 4 gives 9.
  EXPECT_EQ(plain->length, 9u);
  EXPECT_EQ(plain->msgId, 3u);
  EXPECT_EQ(plain->payload, (Bytes{'h', 'e', 'l', 'l', 'o'}));

  // Accept frame and two messages in one write, then a message split inside its length field.
  const Bytes third = Frame(0, {9, 9, 9});
  // The frame with id 7 must leave no call, so this write yields only the accept code and two
  // messages: calls[2] is 0xAA and calls[3] is the empty one.
  server.Send(Cat({AcceptFrame(0x01020304), Frame(0, {0xAA}), Frame(7, {1}), Frame(0, {})}));
  server.Send(Bytes(third.begin(), third.begin() + 2));
  // 1 for the connect, 11 for the accept frame and two times 501 make 4. The two bytes of the
  // third frame must wait in the client until its rest arrives.
  ASSERT_TRUE(WaitCodes(4));
  server.Send(Bytes(third.begin() + 2, third.end()));
  ASSERT_TRUE(WaitCodes(5));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 11, 501, 501, 501}));
  EXPECT_TRUE(script->calls[0].isRecord);
  EXPECT_TRUE(script->calls[1].isRecord);
  EXPECT_EQ(script->calls[2].payload, Bytes{0xAA});
  EXPECT_FALSE(script->calls[2].isRecord);
  EXPECT_TRUE(script->calls[3].payload.empty());
  EXPECT_EQ(script->calls[4].payload, (Bytes{9, 9, 9}));
  // Four different bytes in the key make a mix-up of byte order show here.
  EXPECT_EQ(client->GetSendEncryptKey(), 0x01020304u);
}

TEST_F(TcpFixture, RefusedPortReportsOnConnectFailure) {
  client->ConnectTo("127.0.0.1", ClosedPort(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  // The same closed port gives -104 on the WebSocket transport, so the codes of the two transports
  // are not interchangeable.
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-105});
  EXPECT_FALSE(client->IsConnected());
}

TEST_F(TcpFixture, UnresolvableNameReportsHostInvalid) {
  // The top-level domain .invalid is reserved and never resolves, so the failure comes from the
  // name lookup and not from the port.
  client->ConnectTo("zelmora-no-such-host.invalid", 80, false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-101});
}

TEST_F(TcpFixture, SilentServerTimesOutAndOneConnectRunsAtATime) {
  StalledListener stalled;
  LoopbackTcpServer server;
  auto other = std::make_shared<XTcpClient>(8);
  auto otherScript = std::make_shared<Recorder>();
  other->BindNetVatra(otherScript);

  const auto start = std::chrono::steady_clock::now();
  client->ConnectTo("127.0.0.1", stalled.Port(), false, 150);
  other->ConnectTo("127.0.0.1", server.Port(), false, 2000);  // ignored: a connect is being started
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-103});
  // The limit is 150 ms; the 10 ms of slack keep timer rounding from failing the test, while an
  // immediate failure would still be caught.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
  // Silence cannot be waited for, so the second client is pumped for a while. The ignored call
  // must then have left no code and no connection at the server.
  PumpFor(*other, 20ms);
  EXPECT_TRUE(otherScript->calls.empty());
  EXPECT_EQ(server.PeersAccepted(), 0);

  // The guard is free again once the time-out ended the first connect.
  other->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(PumpUntil(*other, [&] { return !otherScript->calls.empty(); }));
  EXPECT_EQ(otherScript->Codes(), std::vector<int32_t>{1});
  // TearDown only destroys the fixture's own client, so this one is ended here.
  other->XDestroy();
}

TEST_F(TcpFixture, PeerCloseReportsReadWrongSize) {
  LoopbackTcpServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  // The server must hold its end of the connection before ClosePeer can close it.
  ASSERT_TRUE(server.WaitForPeer());
  server.ClosePeer();
  ASSERT_TRUE(WaitCodes(2));
  // On TCP a close by the peer is reported at once and ends the connected state; the WebSocket
  // transport stays silent until the next send.
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, -23}));
  EXPECT_FALSE(client->IsConnected());
}

TEST_F(TcpFixture, SendBeforeConnectReportsWriteFailure) {
  XNetStreamWriter w;
  w.WriteLuaBuffer("x");
  // The failure comes back through the bound script as a code, so the client has to be pumped to
  // see it.
  client->SendTo(w);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-31});
}

TEST_F(TcpFixture, MalformedFrameReportsCutFailureAfterTheGoodOnes) {
  LoopbackTcpServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  ASSERT_TRUE(server.WaitForPeer());
  Bytes bad(8, 0);
  // Only the first four of the eight bytes are overwritten; the rest stay zero. The value is
  // 4294967280 unsigned, or -16 if taken as signed, so it is out of range either way.
  XNetFrame::WriteBE32(bad.data(), 0xFFFFFFF0u);  // a hostile length
  server.Send(Cat({Frame(0, {1}), bad}));
  ASSERT_TRUE(WaitCodes(3));
  // The good frame shares a write with the bad one and must still be delivered before the failure.
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 501, -22}));
  EXPECT_FALSE(client->IsConnected());
}

TEST_F(TcpFixture, TlsWishIsLoggedOnceAndIgnored) {
  LoopbackTcpServer server;
  engine::LogCapture log;
  client->ConnectTo("127.0.0.1", server.Port(), true, 2000);
  ASSERT_TRUE(WaitCodes(1));
  // The server speaks plain TCP, so code 1 shows that the connection was made without TLS.
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{1});
  EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "TLS is not used"));
}

TEST_F(TcpFixture, ConnectWhileConnectedOnlyLogs) {
  LoopbackTcpServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  // The client may see its connect complete before the server's thread has taken the peer.
  ASSERT_TRUE(server.WaitForPeer());
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);

  // The first connection carries on: a frame sent on it arrives, and no second peer came.
  server.Send(Frame(0, {7}));
  ASSERT_TRUE(WaitCodes(2));
  // A second connect that went through would add another 1 here, and a reported refusal would add
  // a failure code.
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 501}));
  EXPECT_EQ(script->calls[1].payload, Bytes{7});
  EXPECT_EQ(server.PeersAccepted(), 1);
}

}  // namespace
