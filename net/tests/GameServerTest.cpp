// The demo's game server program against the TCP client: both sides agree on the cipher.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LoopbackServer.h"
#include "net/XTcpSocket.h"

using namespace nettest;

namespace {

// Runs the game server program as a child process, connects an XTcpClient to it and checks that
// enciphered messages come back as readable echoes. The order matters: the port is read from the
// server's first output line, sending waits for the accept frame that brings the key, and the
// client is destroyed before the remaining output is read to its end.
TEST(GameServer, AcceptsEchoesDecipheredMessagesAndEndsWithItsClient) {
  // Port 0 lets the system choose a free port, and the timeout command keeps a stuck server from
  // blocking the test for ever.
  const std::string cmd = std::string("timeout 20 ") + ZELMORA_BINARY_DIR + "/tools/zelmora-game-server --port 0 --once";
  FILE* server = ::popen(cmd.c_str(), "r");
  ASSERT_NE(server, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(line, "listening on 127.0.0.1:%u", &port), 1) << line;

  auto client = std::make_shared<XTcpClient>(1);
  auto script = std::make_shared<Recorder>();
  client->BindNetVatra(script);
  client->ConnectTo("127.0.0.1", static_cast<int32_t>(port), false, 2000);
  ASSERT_TRUE(PumpUntil(*client, [&] { return script->calls.size() >= 2; }));
  EXPECT_EQ(script->Codes(), (std::vector<int32_t>{1, 11}));
  EXPECT_EQ(client->GetSendEncryptKey(), 0x12345678u);

  // The client raises its key by one per frame, so the second echo is readable only if the server
  // raises its own key in step.
  for (const char* text : {"hello", "a longer message of several words"}) {
    XNetStreamWriter w;
    w.WriteLuaBuffer(text);
    client->SendTo(w);
  }
  ASSERT_TRUE(PumpUntil(*client, [&] { return script->calls.size() >= 4; }));
  auto text = [&](size_t i) { return std::string(script->calls[i].payload.begin(), script->calls[i].payload.end()); };
  EXPECT_EQ(text(2), "echo:hello");
  EXPECT_EQ(text(3), "echo:a longer message of several words");

  client->XDestroy();
  std::string rest;
  while (std::fgets(line, sizeof line, server)) rest += line;
  // pclose waits for the child; a run cut off by the timeout command would give a non-zero status.
  EXPECT_EQ(::pclose(server), 0);
  EXPECT_NE(rest.find("message: hello"), std::string::npos) << rest;
  EXPECT_NE(rest.find("client gone"), std::string::npos) << rest;
}

}  // namespace
