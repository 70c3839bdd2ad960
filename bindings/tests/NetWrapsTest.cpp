// The server connections' classes as the scripts see them.
#include <gtest/gtest.h>

#include "bindings/NetWraps.h"
#include "core/script/ScriptClass.h"
#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "net/XNetworkManager.h"

namespace {

struct NetWraps : ::testing::Test {
  engine::World world;
  script::State state;
  // Initialised from state, so it must stay declared after it: members are initialised in
  // declaration order.
  lua_State* L = state.L();

  // Registers just the five connection classes. The modules nest, so the first EndModule closes
  // Tovrin and the second the outer one.
  void SetUp() override {
    script::Registrar r(state);
    r.BeginModule(nullptr);
    r.BeginModule("Tovrin");
    bindings::Wrap_XNetRet(r);
    bindings::Wrap_XSocketMode(r);
    bindings::Wrap_XNetStreamWriter(r);
    bindings::Wrap_XNetStreamReader(r);
    bindings::Wrap_XNetworkManager(r);
    r.EndModule();
    r.EndModule();
  }
  // The expression is converted by tostring inside the script, so nil and booleans come back as
  // text ("nil", "true") and lua_tostring has a string to return. The result is copied into the
  // std::string before the guard is destroyed.
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
};

TEST_F(NetWraps, ConstantsAndEnumValuesReadAsListed) {
  EXPECT_EQ(Eval("Tovrin.XNetRet.MsgProtobuf"), "501");
  EXPECT_EQ(Eval("Tovrin.XNetRet.OnConnectException"), "-105");
  EXPECT_EQ(Eval("Tovrin.XNetRet.ReadWrongSize"), "-23");
  EXPECT_EQ(Eval("Tovrin.XSocketMode.IntToEnum(2) == Tovrin.XSocketMode.WebSocket"), "true");
  EXPECT_EQ(Eval("Tovrin.XNetRet.New() ~= nil"), "true");
}

TEST_F(NetWraps, RecordsAndWritersFromScripts) {
  // The raw literal leaves \0 for Lua to interpret, so the writer is given three bytes with a zero
  // in the middle. Both objects are globals because each Eval runs as a separate chunk.
  state.DoString(R"(
    w = Tovrin.XNetStreamWriter.New()
    w:SetMsgId(9)
    w:WriteLuaBuffer("a\0b")
    r = Tovrin.XNetStreamReader.New()
    r:SetNetRet(-22) r:SetProtobuf(true))");
  EXPECT_EQ(Eval("w:GetMsgId()"), "9");
  EXPECT_EQ(Eval("r:GetNetRet()"), "-22");
  EXPECT_EQ(Eval("r:GetProtobuf()"), "true");
  // Setting the result code and the flag puts no bytes in the reader's buffer.
  EXPECT_EQ(Eval("#r:VatraBuffer()"), "0");
}

// Follows one connection from creation to destruction without ever connecting it. A second client
// with the same id and mode is refused with -1, and the bound table records each notification as
// "code/record code".
TEST_F(NetWraps, AScriptDrivesAConnectionThroughTheManager) {
  auto* root = engine::GameObject::Create("Zelmora");
  root->AddComponent<XNetworkManager>();
  state.DoString(R"(
    local M, Mode = Tovrin.XNetworkManager, Tovrin.XSocketMode
    key = M.CreateNetClient(5, Mode.TcpSocket)
    again = M.CreateNetClient(5, Mode.TcpSocket)
    conn = { codes = {} }
    function conn:XOnTcpNotify(code, rec) self.codes[#self.codes + 1] = code .. "/" .. rec:GetNetRet() end
    bound = M.BindNetClient_Lua(conn, 5, Mode.TcpSocket) ~= nil
    local w = Tovrin.XNetStreamWriter.New()
    w:WriteLuaBuffer("never sent")
    M.SendOnNetClient(w, 5, Mode.TcpSocket))");
  EXPECT_EQ(Eval("key"), "5");
  EXPECT_EQ(Eval("again"), "-1");
  EXPECT_EQ(Eval("bound"), "true");
  // The notification is read only after one step of the world, so the check does not depend on it
  // arriving during the send itself.
  world.Step(1.0 / 30);
  EXPECT_EQ(Eval("conn.codes[1]"), "-31/-31");  // a send before any connect
  state.DoString("Tovrin.XNetworkManager.DestroyAllNetClients()");
  // Destroying the clients leaves the manager in place: the lookup finds nothing, yet Instance is
  // still set.
  EXPECT_EQ(Eval("Tovrin.XNetworkManager.FindNetClient(5, Tovrin.XSocketMode.TcpSocket)"), "nil");
  EXPECT_EQ(Eval("Tovrin.XNetworkManager.Instance ~= nil"), "true");
}

}  // namespace
