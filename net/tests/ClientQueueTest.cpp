// The client part shared by both transports: queue, binding and hand-over to the script.
#include <gtest/gtest.h>

#include <stdexcept>

#include "LoopbackServer.h"
#include "net/XTcpSocket.h"
#include "net/XWebSocket.h"

using namespace nettest;

namespace {

// Makes a record as if received from the server, with code 501 and the protobuf mark; the payload
// tells the records apart.
std::shared_ptr<XNetStreamReader> Message(Bytes payload) {
  auto r = std::make_shared<XNetStreamReader>(std::move(payload));
  r->SetNetRet(501);
  r->SetProtobuf(true);
  return r;
}

template <class Client>
struct ClientQueue : ::testing::Test {
  // Shared ownership lets a test drop its pointer to the client while a pass is still running.
  std::shared_ptr<Client> client = std::make_shared<Client>(1);
  std::shared_ptr<Recorder> script = std::make_shared<Recorder>();
};
using Clients = ::testing::Types<XTcpClient, XWebClient>;
TYPED_TEST_SUITE(ClientQueue, Clients);

TYPED_TEST(ClientQueue, RecordsQueuedBeforeBindArriveAfterItInOrder) {
  auto& c = *this->client;
  // OnNetNotify only queues; the script is called from OnNetworkUpdate, and only once it is bound.
  // The record with -1 comes last, so the client ends up not connected.
  c.OnNetNotify(1, nullptr);
  c.OnNetNotify(501, Message({1, 2}));
  c.OnNetNotify(-1, nullptr);
  c.OnNetworkUpdate();  // nothing bound: everything stays queued
  EXPECT_EQ(c.QueuedCount(), 3u);
  c.BindNetVatra(this->script);
  c.OnNetworkUpdate();
  EXPECT_EQ(this->script->Codes(), (std::vector<int32_t>{1, 501, -1}));
  EXPECT_TRUE(this->script->calls[0].isRecord);
  EXPECT_TRUE(this->script->calls[0].payload.empty());
  EXPECT_EQ(this->script->calls[1].payload, (Bytes{1, 2}));
  EXPECT_FALSE(c.IsConnected());
}

TYPED_TEST(ClientQueue, SilentDisconnectKeepsTheConnectedMark) {
  auto& c = *this->client;
  c.BindNetVatra(this->script);
  c.OnNetNotify(1, nullptr);
  // Code 0 closes without queueing a record, so the script hears nothing and the mark stays. Code
  // -1 queues one, and after the next pass the mark is gone.
  c.Disconnect("normal", 0);
  c.OnNetworkUpdate();
  EXPECT_EQ(this->script->Codes(), std::vector<int32_t>{1});
  EXPECT_TRUE(c.IsConnected());
  c.Disconnect("normal", -1);
  c.OnNetworkUpdate();
  EXPECT_EQ(this->script->Codes(), (std::vector<int32_t>{1, -1}));
  EXPECT_FALSE(c.IsConnected());
}

TYPED_TEST(ClientQueue, ScriptErrorPutsUndeliveredRecordsBack) {
  auto& c = *this->client;
  c.BindNetVatra(this->script);
  for (uint8_t i = 0; i < 4; ++i) c.OnNetNotify(501, Message({i}));
  // The recorder notes a call before it runs the hook, so {1} counts as delivered although it
  // throws. Of four records, {2} and {3} go back into the queue, and {1} is not repeated.
  this->script->hook = [&](const Recorder::Call& call) {
    if (call.payload == Bytes{1}) throw std::runtime_error("script error");
  };
  EXPECT_THROW(c.OnNetworkUpdate(), std::runtime_error);
  EXPECT_EQ(c.QueuedCount(), 2u);
  c.OnNetNotify(501, Message({9}));  // arrives after the failed pass: stays behind the put-back
  this->script->hook = nullptr;
  c.OnNetworkUpdate();
  std::vector<Bytes> payloads;
  for (auto& call : this->script->calls) payloads.push_back(call.payload);
  EXPECT_EQ(payloads, (std::vector<Bytes>{{0}, {1}, {2}, {3}, {9}}));
}

TYPED_TEST(ClientQueue, ScriptMayDestroyItsClientFromTheCallback) {
  auto& c = *this->client;
  c.BindNetVatra(this->script);
  for (uint8_t i = 0; i < 3; ++i) c.OnNetNotify(501, Message({i}));
  // Keeps the recorder alive for the final check, after the test and the client have both let go
  // of it.
  auto self = this->script;
  bool destroyed = false;
  self->hook = [&](const Recorder::Call&) {
    // XDestroy delivers the remaining two records from inside this callback, so the hook is
    // entered again; the flag keeps it from destroying twice.
    if (destroyed) return;
    destroyed = true;
    this->client->XDestroy();  // would deadlock if the queue lock were held here
    this->client.reset();      // the connection's owner lets go during the pass
  };
  this->script.reset();
  // The callback drops the test's last pointer to the client, so the pass has to keep the object
  // alive until it returns. The reference c must not be used afterwards.
  c.OnNetworkUpdate();
  // The destroy's own pass delivered the rest, then the binding was released.
  EXPECT_EQ(self->calls.size(), 3u);
}

TYPED_TEST(ClientQueue, DestroyDeliversWhatIsQueuedThenReleasesTheBinding) {
  auto& c = *this->client;
  c.BindNetVatra(this->script);
  c.OnNetNotify(501, Message({7}));
  c.XDestroy();
  EXPECT_EQ(this->script->Codes(), std::vector<int32_t>{501});
  // A count of 1 shows that the client has given up its share of the script.
  EXPECT_EQ(this->script.use_count(), 1);
  // A late record after the destroy is accepted without an error but reaches nobody.
  c.OnNetNotify(501, Message({8}));
  c.OnNetworkUpdate();
  EXPECT_EQ(this->script->calls.size(), 1u);
}

}  // namespace
