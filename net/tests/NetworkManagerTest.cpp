// The network manager: the connection table, the script entry points and the per-frame pass.
#include <gtest/gtest.h>

#include <stdexcept>

#include "LoopbackServer.h"
#include "core/XEngineVarient.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "net/XNetworkManager.h"
#include "net/XTcpSocket.h"
#include "net/XWebSocket.h"

using namespace nettest;

namespace {

struct ManagerTest : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  engine::GameObject* root = engine::GameObject::Create("Zelmora");
  // Adding the component is what makes XNetworkManager::Instance() non-null; the static entry
  // points used by these tests work through that instance.
  XNetworkManager* manager = root->AddComponent<XNetworkManager>();

  void Frames(int n) { world.StepFrames(n, 1.0 / 30); }
  // Real time passes between frames: the sockets work on their own thread.
  bool FramesUntil(const std::function<bool()>& done) {
    // At most 3000 rounds with a sleep of at least 1 ms each, so a condition that is not met fails
    // the test after some seconds instead of hanging it. The condition is checked right after a
    // frame, since frames are what deliver records.
    for (int i = 0; i < 3000; ++i) {
      Frames(1);
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
};

// A plain TEST with no fixture, so no manager component exists. Calls that return something give
// -1, null or false, and the void ones must simply return.
TEST(NetworkManagerAbsent, EntryPointsAnswerTheirEmptyValues) {
  EXPECT_EQ(XNetworkManager::Instance(), nullptr);
  EXPECT_EQ(XNetworkManager::CreateNetClient(1, XSocketMode::TcpSocket), -1);
  EXPECT_EQ(XNetworkManager::FindNetClient(1, XSocketMode::TcpSocket), nullptr);
  EXPECT_EQ(XNetworkManager::BindNetClient_Lua(std::make_shared<Recorder>(), 1, XSocketMode::TcpSocket), nullptr);
  EXPECT_FALSE(XNetworkManager::ConnectNetClient("127.0.0.1", 1, false, 1, XSocketMode::TcpSocket));
  XNetStreamWriter w;
  XNetworkManager::SendOnNetClient(w, 1, XSocketMode::TcpSocket);
  XNetworkManager::DisconnectAllNetClients(-1);
  XNetworkManager::DestroyAllNetClients();
  EXPECT_FALSE(XNetworkManager::CoStartCoroutine(engine::Task{}));
}

TEST_F(ManagerTest, CreatesOneConnectionPerKeyAndModeOfTheRightTransport) {
  EXPECT_EQ(XNetworkManager::Instance(), manager);
  EXPECT_EQ(manager->GetManagerName(), "XNetworkManager");
  EXPECT_TRUE(manager->InitStart());
  // Success returns the key itself, and -1 means nothing was created, as for the repeated key on
  // the next line. Keys are counted per mode, so 5 is free again for WebSocket.
  EXPECT_EQ(XNetworkManager::CreateNetClient(5, XSocketMode::TcpSocket), 5);
  EXPECT_EQ(XNetworkManager::CreateNetClient(5, XSocketMode::TcpSocket), -1);
  EXPECT_EQ(XNetworkManager::CreateNetClient(5, XSocketMode::WebSocket), 5);
  // 3 matches no transport, so creation fails. The group for a mode is made before the transport
  // is chosen, which is why the count below is 3 and not 2.
  EXPECT_EQ(manager->DoCreateNetClient(5, static_cast<XSocketMode>(3)), -1);
  EXPECT_EQ(manager->GroupCount(), 3);  // the group of mode 3 stays, empty
  EXPECT_NE(std::dynamic_pointer_cast<XTcpClient>(XNetworkManager::FindNetClient(5, XSocketMode::TcpSocket)), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<XWebClient>(XNetworkManager::FindNetClient(5, XSocketMode::WebSocket)), nullptr);
  EXPECT_EQ(XNetworkManager::FindNetClient(6, XSocketMode::TcpSocket), nullptr);
}

TEST_F(ManagerTest, ModeNoneStandsForThePlatformSocketMode) {
  XEngineVarient::SetSocketMode(XSocketMode::WebSocket);
  EXPECT_EQ(XNetworkManager::GetInputSocketMode(XSocketMode::None), XSocketMode::WebSocket);
  EXPECT_EQ(XNetworkManager::GetInputSocketMode(XSocketMode::TcpSocket), XSocketMode::TcpSocket);
  // The connection is created under None but looked up under WebSocket, so None is resolved before
  // the table is touched and is not used as a group of its own.
  EXPECT_EQ(XNetworkManager::CreateNetClient(2, XSocketMode::None), 2);
  EXPECT_NE(std::dynamic_pointer_cast<XWebClient>(XNetworkManager::FindNetClient(2, XSocketMode::WebSocket)), nullptr);
}

TEST_F(ManagerTest, EachFrameHandsQueuedRecordsToTheBoundTables) {
  XNetworkManager::CreateNetClient(1, XSocketMode::TcpSocket);
  XNetworkManager::CreateNetClient(2, XSocketMode::WebSocket);
  auto a = std::make_shared<Recorder>();
  auto b = std::make_shared<Recorder>();
  EXPECT_NE(XNetworkManager::BindNetClient_Lua(a, 1, XSocketMode::TcpSocket), nullptr);
  EXPECT_NE(XNetworkManager::BindNetClient_Lua(b, 2, XSocketMode::WebSocket), nullptr);
  // Key 9 was not created. Binding does not create a connection on demand; it returns null.
  EXPECT_EQ(XNetworkManager::BindNetClient_Lua(b, 9, XSocketMode::WebSocket), nullptr);
  XNetworkManager::FindNetClient(1, XSocketMode::TcpSocket)->OnNetNotify(1, nullptr);
  XNetworkManager::FindNetClient(2, XSocketMode::WebSocket)->OnNetNotify(1, nullptr);
  // Queuing a record does not call the table. Delivery waits for the manager's frame, which keeps
  // script calls on the main thread even when a socket thread queues the record.
  EXPECT_TRUE(a->calls.empty());
  Frames(1);
  EXPECT_EQ(a->Codes(), std::vector<int32_t>{1});
  EXPECT_EQ(b->Codes(), std::vector<int32_t>{1});

  // The code -1 is passed on to the bound table as a record. The code 0 used on the next line
  // closes without a record, so neither list grows from it.
  XNetworkManager::DisconnectTheNetClient(-1, 1, XSocketMode::TcpSocket);
  XNetworkManager::DisconnectAllNetClients(0);  // not reported
  Frames(1);
  EXPECT_EQ(a->Codes(), (std::vector<int32_t>{1, -1}));
  EXPECT_EQ(b->Codes(), std::vector<int32_t>{1});
}

TEST_F(ManagerTest, ScriptErrorEndsThisFramesPassAndTheRestComesNextFrame) {
  XNetworkManager::CreateNetClient(1, XSocketMode::TcpSocket);
  auto a = std::make_shared<Recorder>();
  XNetworkManager::BindNetClient_Lua(a, 1, XSocketMode::TcpSocket);
  auto socket = XNetworkManager::FindNetClient(1, XSocketMode::TcpSocket);
  socket->OnNetNotify(-1, nullptr);
  socket->OnNetNotify(-2, nullptr);
  // Only the first record throws. The exception does not leave Frames(1), so the test can step
  // again and see -2 arrive; -1 is not delivered a second time.
  a->hook = [](const Recorder::Call& c) {
    if (c.code == -1) throw std::runtime_error("script error");
  };
  Frames(1);
  EXPECT_EQ(a->Codes(), std::vector<int32_t>{-1});
  Frames(1);
  EXPECT_EQ(a->Codes(), (std::vector<int32_t>{-1, -2}));
}

TEST_F(ManagerTest, ConnectSendAndDestroyThroughTheEntryPoints) {
  XNetSettings::ConnectTimeoutMs = 1000;
  LoopbackTcpServer server;
  XNetworkManager::CreateNetClient(4, XSocketMode::TcpSocket);
  auto a = std::make_shared<Recorder>();
  XNetworkManager::BindNetClient_Lua(a, 4, XSocketMode::TcpSocket);
  // No connection has key 5, so the call fails at once; the next line uses the existing key 4.
  EXPECT_FALSE(XNetworkManager::ConnectNetClient("127.0.0.1", server.Port(), false, 5, XSocketMode::TcpSocket));
  EXPECT_TRUE(XNetworkManager::ConnectNetClient("127.0.0.1", server.Port(), false, 4, XSocketMode::TcpSocket));
  // A true result from ConnectNetClient only means the attempt has started. The connection is up
  // once the record with code 1 arrives, and that needs frames to pass.
  ASSERT_TRUE(FramesUntil([&] { return !a->calls.empty(); }));
  EXPECT_EQ(a->Codes(), std::vector<int32_t>{1});

  XNetStreamWriter w;
  w.WriteLuaBuffer("ping");
  XNetworkManager::SendOnNetClient(w, 4, XSocketMode::TcpSocket);
  auto frame = server.Inbox().Next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->payload, (Bytes{'p', 'i', 'n', 'g'}));

  // What is queued at the destroy reaches the table first.
  server.Send(Frame(0, {1}));
  auto socket = XNetworkManager::FindNetClient(4, XSocketMode::TcpSocket);
  // Waits on this one socket instead of stepping the manager, until the server's message has been
  // handed over as the second record.
  ASSERT_TRUE(PumpUntil(*std::static_pointer_cast<XTcpClient>(socket), [&] { return a->calls.size() == 2; }));
  socket->OnNetNotify(-1, nullptr);
  // Gives up the test's own reference before the destroy, so that the connection's lifetime is
  // left to the manager's table.
  socket.reset();
  XNetworkManager::DestroyNetClient(4, XSocketMode::TcpSocket);
  // The -1 was queued with no frame in between, so it can only have arrived during the destroy.
  EXPECT_EQ(a->Codes(), (std::vector<int32_t>{1, 501, -1}));
  EXPECT_EQ(XNetworkManager::FindNetClient(4, XSocketMode::TcpSocket), nullptr);
  // Only the test still holds the recorder, so the binding was released along with the connection.
  EXPECT_EQ(a.use_count(), 1);
}

TEST_F(ManagerTest, DestroyingTheManagerDestroysEveryConnection) {
  XNetworkManager::CreateNetClient(1, XSocketMode::TcpSocket);
  XNetworkManager::CreateNetClient(1, XSocketMode::WebSocket);
  auto a = std::make_shared<Recorder>();
  XNetworkManager::BindNetClient_Lua(a, 1, XSocketMode::WebSocket);
  XNetworkManager::FindNetClient(1, XSocketMode::WebSocket)->OnNetNotify(-5, nullptr);
  // The destroy happens inside this call, so the checks below need no frame: the instance is
  // already null, the queued -5 was delivered, and the binding was let go.
  engine::DestroyImmediate(manager);
  EXPECT_EQ(XNetworkManager::Instance(), nullptr);
  EXPECT_EQ(a->Codes(), std::vector<int32_t>{-5});
  EXPECT_EQ(a.use_count(), 1);
  EXPECT_EQ(XNetworkManager::CreateNetClient(1, XSocketMode::TcpSocket), -1);
}

TEST_F(ManagerTest, TasksRunOnTheManagersComponent) {
  int steps = 0;
  // The closure is kept in a named variable because the coroutine reaches its captures through the
  // closure object. That object must outlive every resumption, so calling a temporary lambda here
  // would leave the captures dangling.
  auto task = [&]() -> engine::Task {
    ++steps;
    co_await engine::NextFrame{};
    ++steps;
  };
  // Starting a task runs it at once up to its first co_await, so steps is 1 before any frame and 2
  // once the frames have resumed it.
  engine::Coroutine running = XNetworkManager::CoStartCoroutine(task());
  EXPECT_TRUE(running);
  EXPECT_EQ(steps, 1);
  Frames(2);
  EXPECT_EQ(steps, 2);
  engine::Coroutine stopped = XNetworkManager::CoStartCoroutine(task());
  // The second task has already made its first step, giving 3. Once stopped it is not resumed, so
  // the count does not reach 4.
  XNetworkManager::CoStopCoroutine(stopped);
  Frames(2);
  EXPECT_EQ(steps, 3);
}

}  // namespace

namespace {

TEST_F(ManagerTest, AScriptErrorDuringTheLastHandOverStillDestroysEveryConnection) {
  XNetworkManager::CreateNetClient(1, XSocketMode::TcpSocket);
  XNetworkManager::CreateNetClient(2, XSocketMode::TcpSocket);
  auto a = std::make_shared<Recorder>();
  auto b = std::make_shared<Recorder>();
  XNetworkManager::BindNetClient_Lua(a, 1, XSocketMode::TcpSocket);
  XNetworkManager::BindNetClient_Lua(b, 2, XSocketMode::TcpSocket);
  XNetworkManager::FindNetClient(1, XSocketMode::TcpSocket)->OnNetNotify(-1, nullptr);
  XNetworkManager::FindNetClient(1, XSocketMode::TcpSocket)->OnNetNotify(-2, nullptr);
  XNetworkManager::FindNetClient(2, XSocketMode::TcpSocket)->OnNetNotify(-3, nullptr);
  // Throws on each call, so the first record of connection 1 ends its hand-over and -2 is lost
  // with the connection. Connection 2 still delivers -3.
  a->hook = [](const Recorder::Call&) { throw std::runtime_error("script error"); };
  // The error is passed on to the caller only after all connections are gone. Letting it escape
  // earlier would leave the later ones in the table with their bindings held.
  EXPECT_THROW(XNetworkManager::DestroyAllNetClients(), std::runtime_error);
  EXPECT_EQ(a->Codes(), std::vector<int32_t>{-1});
  EXPECT_EQ(b->Codes(), std::vector<int32_t>{-3});
  EXPECT_EQ(a.use_count(), 1);  // both bindings let go
  EXPECT_EQ(b.use_count(), 1);
  EXPECT_EQ(XNetworkManager::FindNetClient(1, XSocketMode::TcpSocket), nullptr);
}

}  // namespace
