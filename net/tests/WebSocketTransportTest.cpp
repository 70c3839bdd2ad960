// The WebSocket transport against real loopback servers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "LoopbackServer.h"
#include "engine/Log.h"
#include "net/XWebSocket.h"

using namespace nettest;

namespace {

// The recorder is bound before a test connects, so the first code cannot be missed. WssFixture
// builds on this and adds the certificate handling.
struct WsFixture : ::testing::Test {
  std::shared_ptr<XWebClient> client = std::make_shared<XWebClient>(3);
  std::shared_ptr<Recorder> script = std::make_shared<Recorder>();
  void SetUp() override { client->BindNetVatra(script); }
  void TearDown() override { client->XDestroy(); }
  // n is the total number of calls since the test began, so each later wait must count the earlier
  // codes too.
  bool WaitCodes(size_t n, std::chrono::milliseconds wait = 3s) {
    return PumpUntil(*client, [&] { return script->calls.size() >= n; }, wait);
  }
};

TEST(WebSocketUrl, BuiltFromAddressPortAndTlsWish) {
  struct Case {
    const char* address;
    int port;
    bool ssl;
    const char* url;
  } cases[] = {
      {"ws://a.example/x", 8080, true, "ws://a.example/x"},
      {"WSS://A.example", 0, false, "WSS://A.example"},
      {"wS://mixed", -1, true, "wS://mixed"},
      {"game.example", 8080, true, "wss://game.example:8080"},
      {"game.example", 0, false, "ws://game.example"},
      {"game.example", -3, true, "wss://game.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(XWebSocket::BuildUrl(c.address, c.port, c.ssl), c.url) << c.address;
}

TEST(WebSocketUrl, ParsedOrRefused) {
  auto u = XWebSocketUrl::Parse("wss://h.example:9443/path?q=1");
  EXPECT_TRUE(u.secure);
  EXPECT_EQ(u.host, "h.example");
  EXPECT_EQ(u.port, "9443");
  EXPECT_EQ(u.target, "/path?q=1");
  // The brackets of an IPv6 address are stripped from the host, and the missing port and path
  // become 80 and "/".
  auto v = XWebSocketUrl::Parse("ws://[::1]");
  EXPECT_EQ(v.host, "::1");
  EXPECT_EQ(v.port, "80");
  EXPECT_EQ(v.target, "/");
  // Refused are other or broken schemes, an empty host, ports outside 1 to 65535 or with trailing
  // letters, user names, and a host with bare colons. Blanks and control characters are refused as
  // well, since a line break copied into the HTTP upgrade request would start a new header line.
  for (const char* bad : {"http://h", "ws://", "ws://h:0", "ws://h:70000", "ws://h:1x", "ws//h", "ws://u@h",
                          "ws://h\r\nX-Evil: 1", "ws://h/a b", "ws://h/\r\nX: 1", "ws://a:b:80", "ws://h\x01"}) {
    EXPECT_THROW(XWebSocketUrl::Parse(bad), std::invalid_argument) << bad;
  }
}

TEST_F(WsFixture, ConnectAcceptMessagesInOrderThenPlainSendBeforeKey) {
  LoopbackWsServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{1});
  ASSERT_TRUE(server.WaitForPeer());

  XNetStreamWriter w;
  w.SetMsgId(5);
  w.WriteLuaBuffer("hi");
  client->SendTo(w);
  auto plain = server.Inbox().Next();
  ASSERT_TRUE(plain);
  // Two payload bytes plus four, the same count as on TCP.
  EXPECT_EQ(plain->length, 6u);
  EXPECT_EQ(plain->msgId, 5u);
  EXPECT_EQ(plain->payload, (Bytes{'h', 'i'}));

  // One message with the accept frame, a message and half of the next; a text message (ignored);
  // then the other half.
  const Bytes third = Frame(0, {4, 5, 6, 7});
  // The third frame is 12 bytes long: length, id and four payload bytes. The cut after 6 falls
  // inside its header, so the client must join frames across WebSocket messages, and the text
  // message in between must not get into those bytes.
  server.SendBinary(Cat({AcceptFrame(77), Frame(0, {0xEE}), Bytes(third.begin(), third.begin() + 6)}));
  server.SendText("ignored");
  server.SendBinary(Bytes(third.begin() + 6, third.end()));
  ASSERT_TRUE(WaitCodes(4));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 11, 501, 501}));
  EXPECT_EQ(script->calls[2].payload, Bytes{0xEE});
  EXPECT_EQ(script->calls[3].payload, (Bytes{4, 5, 6, 7}));
  EXPECT_EQ(client->GetSendEncryptKey(), 77u);
}

TEST_F(WsFixture, SilentServerTimesOut) {
  LoopbackWsServer server(/*silent=*/true);
  const auto start = std::chrono::steady_clock::now();
  client->ConnectTo("127.0.0.1", server.Port(), false, 150);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-103});
  // The slack of 10 ms below the 150 ms limit allows for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
  // Keeps pumping so that a late event of the abandoned attempt would show up as a second call.
  PumpFor(*client, 30ms);
  EXPECT_EQ(script->calls.size(), 1u);
}

TEST_F(WsFixture, ConnectFailingBeforeOpenIsReportedAsFailedConnect) {
  // Has to exist before the connect, or the error would be logged without being captured.
  engine::LogCapture log;
  client->ConnectTo("127.0.0.1", ClosedPort(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-104});
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Error: "));
  PumpFor(*client, 30ms);
  EXPECT_EQ(script->calls.size(), 1u);  // and the time-out does not follow
}

TEST_F(WsFixture, HandshakeRefusedByAPlainTcpServerIsAFailedConnect) {
  LoopbackTcpServer notWebSocket;
  client->ConnectTo("127.0.0.1", notWebSocket.Port(), false, 2000);
  // The refusal needs an accepted peer to go to. The TCP connection has succeeded by now, yet no
  // code 1 may appear, because a WebSocket is open only after the upgrade.
  ASSERT_TRUE(notWebSocket.WaitForPeer());
  // A zero content length and the blank line complete the response, so the client has nothing more
  // to wait for.
  const std::string refusal = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
  notWebSocket.Send(Bytes(refusal.begin(), refusal.end()));
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-104});
}

TEST_F(WsFixture, PeerCloseIsSilentAndTheNextSendFails) {
  LoopbackWsServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  ASSERT_TRUE(server.WaitForPeer());
  server.ClosePeer();
  // Gives the close time to reach the client. It must change nothing visible: no code, and
  // IsConnected stays true until a send fails with -31.
  PumpFor(*client, 100ms);
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{1});
  EXPECT_TRUE(client->IsConnected());
  XNetStreamWriter w;
  w.WriteLuaBuffer("late");
  client->SendTo(w);
  ASSERT_TRUE(WaitCodes(2));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, -31}));
  EXPECT_FALSE(client->IsConnected());
}

TEST_F(WsFixture, EventsOfAClientReplacedByAReconnectAreIgnored) {
  LoopbackWsServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(server.WaitForPeer());
  std::this_thread::sleep_for(30ms);  // the first client's open event is waiting
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);  // resets it before it is seen
  ASSERT_TRUE(WaitCodes(1));
  // Two connects were started but only one code 1 may arrive; the extra pumping gives an event of
  // the replaced client the chance to show itself.
  PumpFor(*client, 50ms);
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{1});
}

TEST_F(WsFixture, MalformedFrameReportsCutFailure) {
  LoopbackWsServer server;
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  ASSERT_TRUE(server.WaitForPeer());
  // Two payload bytes stand where a key takes four.
  server.SendBinary(Frame(1, {1, 2}));  // accept frame without a whole key
  ASSERT_TRUE(WaitCodes(2));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, -22}));
}

TEST_F(WsFixture, UnparsableAddressIsAStartFailure) {
  // The address already has a scheme, so it is used as it is, and its empty host cannot be parsed.
  // The caller gets a code through the script and no exception.
  client->ConnectTo("ws://", 0, false, 2000);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-102});
}

}  // namespace

namespace {

// wss:// with the system's verification rules; the tests trust their own certificate through
// SSL_CERT_FILE, which the client's default verify paths honour.
struct WssFixture : WsFixture {
  TlsIdentity identity = MakeSelfSigned("localhost");
  // The process id keeps test processes running side by side from overwriting or deleting each
  // other's file.
  std::string trustFile = std::string(ZELMORA_BINARY_DIR) + "/net-test-trust-" + std::to_string(::getpid()) + ".pem";
  // Call it before ConnectTo, so that the variable is set when the client loads its default verify
  // paths. The certificate is self-signed, so the file needs only the certificate itself, and the
  // private key stays out of it.
  void Trust() {
    FILE* f = std::fopen(trustFile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(identity.certPem.data(), 1, identity.certPem.size(), f);
    std::fclose(f);
    ::setenv("SSL_CERT_FILE", trustFile.c_str(), 1);
  }
  // The client is destroyed first, so the variable and the file outlast its connection.
  void TearDown() override {
    WsFixture::TearDown();
    ::unsetenv("SSL_CERT_FILE");
    // In a test that never called Trust there is no file, and remove just fails without effect.
    std::remove(trustFile.c_str());
  }
};

TEST_F(WssFixture, UntrustedCertificateIsAFailedConnect) {
  ::setenv("SSL_CERT_FILE", "/nonexistent-trust-store.pem", 1);
  // The server offers a certificate that is in no trust store the client can see.
  LoopbackWsServer server(identity);
  engine::LogCapture log;
  // With a scheme in the address the port and TLS arguments are ignored, so the port has to be
  // part of the URL.
  client->ConnectTo("wss://localhost:" + std::to_string(server.Port()), 0, false, 3000);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-104});
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Error: "));
}

TEST_F(WssFixture, TrustedCertificateCarriesFrames) {
  Trust();
  LoopbackWsServer server(identity);
  client->ConnectTo("localhost", server.Port(), true, 3000);  // becomes wss://localhost:port
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{1});
  ASSERT_TRUE(server.WaitForPeer());
  server.SendBinary(Cat({AcceptFrame(5), Frame(0, {42})}));
  ASSERT_TRUE(WaitCodes(3));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 11, 501}));
  EXPECT_EQ(script->calls[2].payload, Bytes{42});
  XNetStreamWriter w;
  w.WriteLuaBuffer("abc");  // under four bytes: stays plain even under a key
  client->SendTo(w);
  auto frame = server.Inbox().Next();
  ASSERT_TRUE(frame);
  // The accept frame has already set key 5, so this checks the short payload with a key in place.
  EXPECT_EQ(frame->payload, (Bytes{'a', 'b', 'c'}));
}

TEST_F(WssFixture, CertificateForAnotherNameIsAFailedConnect) {
  Trust();
  LoopbackWsServer server(identity);
  // Same server and same trusted certificate as in the passing case; only the name asked for
  // differs, so the failure comes from the host check.
  client->ConnectTo("wss://127.0.0.1:" + std::to_string(server.Port()), 0, false, 3000);
  ASSERT_TRUE(WaitCodes(1));
  EXPECT_EQ(script->Codes(), std::vector<int32_t>{-104});
}

}  // namespace
