// The WebSocket transport against a peer written by hand (RawWsServer), which puts messages,
// fragments and closes exactly where a test wants them: messages at the frame cap, fragmented
// messages, a server that accepts, answers and closes in one burst, and a close with a code.
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "RawWsServer.h"
#include "engine/Log.h"
#include "net/XWebSocket.h"

using namespace nettest;

namespace {

using Ws = RawWsServer;

struct WsPeer : ::testing::Test {
  std::shared_ptr<XWebClient> client = std::make_shared<XWebClient>(4);
  std::shared_ptr<Recorder> script = std::make_shared<Recorder>();
  void SetUp() override { client->BindNetVatra(script); }
  void TearDown() override { client->XDestroy(); }
  bool WaitCodes(size_t n) {
    return PumpUntil(*client, [&] { return script->calls.size() >= n; }, 5s);
  }
  void Connect(Ws& server) {
    client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
    ASSERT_TRUE(WaitCodes(1));
    ASSERT_EQ(script->Codes(), std::vector<int32_t>{1});
    ASSERT_TRUE(server.WaitForPeer());
  }
  void SendFails() {
    XNetStreamWriter w;
    w.WriteLuaBuffer("late");
    client->SendTo(w);
    const size_t before = script->calls.size();
    ASSERT_TRUE(WaitCodes(before + 1));
    EXPECT_EQ(script->calls.back().code, -31);
    EXPECT_FALSE(client->IsConnected());
  }
};

TEST_F(WsPeer, AFrameAtTheCapInOneMessageArrivesAndAMessagePastTheLimitEndsTheConnection) {
  engine::LogCapture log;
  Ws server;
  Connect(server);
  const uint32_t cap = XNetSettings::MaxFrameLength.load();
  Bytes payload(cap - XNetConst::XNET_LENGTH_SIZE);  // length field = cap: the largest frame
  for (size_t i = 0; i < payload.size(); i += 4093) payload[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(server.Send(Ws::WsFrame(Ws::Binary, Frame(0, payload))));
  ASSERT_TRUE(WaitCodes(2));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 501}));
  EXPECT_TRUE(script->calls[1].payload == payload);

  // One byte more than such a message: never dropped in silence.
  Bytes over = Frame(0, payload);
  over.push_back(0);
  server.Send(Ws::WsFrame(Ws::Binary, over));  // the client may close before it has all of it
  ASSERT_TRUE(WaitCodes(3));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 501, -22}));
  EXPECT_FALSE(client->IsConnected());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Error: message longer than "));
}

TEST_F(WsPeer, AFragmentedMessageIsDeliveredOnce) {
  Ws server;
  Connect(server);
  Bytes payload(1000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  const Bytes frame = Frame(0, payload);
  ASSERT_TRUE(server.Send(Ws::WsFrame(Ws::Binary, Bytes(frame.begin(), frame.begin() + 3), false)));
  ASSERT_TRUE(server.Send(Ws::WsFrame(Ws::Continuation, Bytes(frame.begin() + 3, frame.begin() + 600), false)));
  PumpFor(*client, 30ms);
  EXPECT_EQ(script->calls.size(), 1u);  // nothing before the last fragment
  ASSERT_TRUE(server.Send(Ws::WsFrame(Ws::Continuation, Bytes(frame.begin() + 600, frame.end()))));
  ASSERT_TRUE(WaitCodes(2));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 501}));
  EXPECT_EQ(script->calls[1].payload, payload);
}

TEST_F(WsPeer, AcceptMessageAndCloseInOneBurstReachTheScriptInOrder) {
  // A "server full" answer: the accept frame, a message and a close, all with the upgrade.
  const Bytes message = {'f', 'u', 'l', 'l'};
  Ws server(Cat({Ws::WsFrame(Ws::Binary, AcceptFrame(9)), Ws::WsFrame(Ws::Binary, Frame(0, message)),
                 Ws::WsClose(4001, "server full")}));
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(3));
  PumpFor(*client, 50ms);
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 11, 501}));
  EXPECT_EQ(script->calls[2].payload, message);
  EXPECT_EQ(client->GetSendEncryptKey(), 9u);
  SendFails();  // the close itself was silent
}

TEST_F(WsPeer, AServerCloseWithACodeIsSilentAndTheNextSendFails) {
  Ws server;
  Connect(server);
  ASSERT_TRUE(server.Send(Ws::WsClose(4002, "bye")));
  PumpFor(*client, 100ms);
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{1});
  EXPECT_TRUE(client->IsConnected());
  SendFails();
}

}  // namespace
