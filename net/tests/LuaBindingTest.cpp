// A connection bound to a real script table: "XOnTcpNotify" is called as a method with the code
// and a byte buffer or a record.
#include <gtest/gtest.h>

#include "core/script/ScriptError.h"
#include "core/script/ScriptState.h"
#include "core/script/ScriptStack.h"
#include "net/XNetLuaBinding.h"
#include "net/XTcpSocket.h"

namespace {

struct LuaBinding : ::testing::Test {
  script::State state;
  lua_State* L = state.L();
  std::shared_ptr<XTcpClient> client = std::make_shared<XTcpClient>(1);

  script::LuaTablePtr Global(const char* name) {
    script::StackGuard guard(L);
    lua_getglobal(L, name);
    return state.ToTable(L, -1);
  }
  // Going through tostring and the global __r means a nil result comes back as the text "nil";
  // lua_tostring on a raw nil would give a null pointer, which cannot become a std::string.
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
  // The net ret set here is what the script function sees as its code, and the bytes are what it
  // sees as its string argument.
  static std::shared_ptr<XNetStreamReader> Message(std::string bytes) {
    auto r = std::make_shared<XNetStreamReader>(XBytes(bytes.begin(), bytes.end()));
    r->SetNetRet(501);
    r->SetProtobuf(true);
    return r;
  }
};

TEST_F(LuaBinding, PayloadArrivesAsAStringOfItsExactBytesAndStatusAsARecord) {
  state.DoString(R"(
    conn = { seen = {} }
    function conn:XOnTcpNotify(code, arg)
      self.seen[#self.seen + 1] = code .. ":" .. (type(arg) == "string" and ("#" .. #arg .. ":" .. arg:byte(2)) or type(arg))
    end)");
  client->BindNetVatra(Global("conn"));
  client->OnNetNotify(1, nullptr);
  // The length 3 is passed because a plain literal would stop at the zero byte. The script then
  // reports length 3 and a second byte of 0, hence "501:#3:0".
  client->OnNetNotify(501, Message(std::string("a\0c", 3)));
  client->OnNetworkUpdate();
  EXPECT_EQ(Eval("#conn.seen"), "2");
  EXPECT_EQ(Eval("conn.seen[1]"), "1:userdata");
  EXPECT_EQ(Eval("conn.seen[2]"), "501:#3:0");
}

TEST_F(LuaBinding, ScriptErrorReachesTheCallerAndTheRestStaysQueued) {
  state.DoString(R"(
    conn = { n = 0 }
    function conn:XOnTcpNotify(code, arg)
      self.n = self.n + 1
      if arg == "boom" then error("bad message") end
    end)");
  client->BindNetVatra(Global("conn"));
  client->OnNetNotify(501, Message("boom"));
  client->OnNetNotify(501, Message("next"));
  // The record that raised the error is already off the queue, so one is left. The next update
  // delivers "next" and brings conn.n to 2, with "boom" not repeated.
  EXPECT_THROW(client->OnNetworkUpdate(), script::ScriptError);
  EXPECT_EQ(client->QueuedCount(), 1u);
  client->OnNetworkUpdate();
  EXPECT_EQ(Eval("conn.n"), "2");
}

TEST_F(LuaBinding, TableWithoutTheFunctionTakesRecordsAndCallsNothing) {
  state.DoString("conn = {}");
  client->BindNetVatra(Global("conn"));
  client->OnNetNotify(1, nullptr);
  client->OnNetworkUpdate();
  EXPECT_EQ(client->QueuedCount(), 0u);
}

TEST_F(LuaBinding, RebindReplacesBothReferencesAndDestroyReleasesThem) {
  state.DoString("a = { XOnTcpNotify = function(self, c) self.got = c end } b = { XOnTcpNotify = function(self, c) self.got = c end }");
  auto first = Global("a");
  std::weak_ptr<script::LuaTable> weakFirst = first;
  client->BindNetVatra(first);
  // Drops the test's own reference, leaving the connection as the holder, so the weak pointer
  // expires only if the second bind lets go of the first table.
  first.reset();
  client->BindNetVatra(Global("b"));
  EXPECT_TRUE(weakFirst.expired());
  // No update runs after this, so the -1 seen in b.got shows that XDestroy itself hands over what
  // is still queued.
  client->OnNetNotify(-1, nullptr);
  client->XDestroy();
  EXPECT_EQ(Eval("a.got"), "nil");
  EXPECT_EQ(Eval("b.got"), "-1");
}

}  // namespace
