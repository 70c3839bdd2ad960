// The collection tasks with a live script host: the Lua collection runs before the host's.
#include <gtest/gtest.h>

#include "core/XGarbageCollect.h"
#include "engine/HostCollect.h"
#include "luahost_fixture.h"

namespace {

using luahost_test::Trace;

struct CollectWithLua : luahost_test::HostFixture {};

TEST_F(CollectWithLua, LuaThenHostThenTheCallback) {
  XLuaManager* lua = Create();
  // The host callback writes to the same trace as the script's rec, so the order of the two
  // collections can be compared directly.
  root->AddComponent<XGarbageCollect>();
  engine::HostCollector::trimRequested() +=
      engine::Callback<void()>(engine::CallbackKey::Token(this, 1), [] { Trace().push_back("host"); });
  script::State* state = lua->GetLuaState();
  ASSERT_NE(state, nullptr);
  // A finaliser that only a full Lua collection runs.
  state->DoString(R"(
    local p = newproxy(true)
    getmetatable(p).__gc = function() rec("lua") end
    p = nil
    function done(ok) rec("callback", ok) end)");
  // Takes the script function as a callback object, then pops it so the Lua stack is left as it
  // was.
  lua_getglobal(state->L(), "done");
  auto done = state->ToFunction(state->L(), -1);
  lua_pop(state->L(), 1);
  XGarbageCollect::StartCollectGC(done);
  // Starting only queues the work: nothing may run until the world steps.
  EXPECT_TRUE(Trace().empty());
  world.Step(0.02);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"lua", "host", "callback true"}));
}

TEST_F(CollectWithLua, LuaTaskCollectsOnlyTheScriptState) {
  XLuaManager* lua = Create();
  root->AddComponent<XGarbageCollect>();
  // This callback is installed although it must not fire: its absence from the trace below shows
  // that the host's collection was left out.
  engine::HostCollector::trimRequested() +=
      engine::Callback<void()>(engine::CallbackKey::Token(this, 1), [] { Trace().push_back("host"); });
  script::State* state = lua->GetLuaState();
  // newproxy(true) makes a userdata with its own metatable. Dropping the last reference leaves its
  // finaliser to the collection, which records "lua".
  state->DoString(R"(
    local p = newproxy(true)
    getmetatable(p).__gc = function() rec("lua") end
    p = nil
    function done(ok) rec("callback", ok) end)");
  lua_getglobal(state->L(), "done");
  auto done = state->ToFunction(state->L(), -1);
  lua_pop(state->L(), 1);
  XGarbageCollect::StartCollectLuaGC(done);
  world.Step(0.02);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"lua", "callback true"}));
}

}  // namespace
