// The Lua manager: the state it builds, the driver, waits, game-table events, window tables,
// shutdown and restart.
#include "core/script/XLuaBehaviour.h"
#include "core/script/XLuaCallUtil.h"
#include "core/script/XLuaLooper.h"
#include "core/script/XLuaWaits.h"
#include "core/tests/luahost_fixture.h"
#include "engine/Time.h"

namespace luahost_test {
namespace {

using Lines = std::vector<std::string>;

// Drives the Lua manager from creation to destruction with small scripts that report through
// `rec`, whose lines Trace() returns in order. A test stores an entry script with Main, starts the
// manager, advances frames and compares the trace and the log. Where the entry script calls `bind`
// or `wnd`, the manager is created first, the functions are registered in its state, and only then
// does InitStart run the script. Destroying the manager runs the game table's ShutDown and clears
// the global instance and game table, which the restart test relies on.
TEST_F(HostFixture, CreationOpensTheNativeModulesAndLeavesAnEmptyStack) {
  Create();
  // Opening the modules must leave nothing behind on the stack.
  EXPECT_EQ(lua_gettop(L()), 0);
  Run(R"(
    local cjson, safe = require "cjson", require "cjson.safe"
    rec(cjson.encode({1, 2}), safe.decode("{bad") == nil, package.loaded.cjson == cjson)
    rec(require("lpeg").match(require("lpeg").P("ab"), "abc"), require("bit").band(12, 10), type(require("pb").writer)))");
  // lpeg returns the position after the match, so "ab" at the start gives 3; 12 and 10 share only
  // the bit worth 8.
  EXPECT_EQ(Trace(), (Lines{"[1,2] true true", "3 8 function"}));
}

TEST_F(HostFixture, DriverCallsUpdateLateUpdateAndFixedUpdateInOrderEachFrame) {
  Main(R"(
    function Update(dt, udt) rec("U", string.format("%.2f %.2f", dt, udt)) end
    function LateUpdate() rec("L") end
    function FixedUpdate(fdt) rec("F", string.format("%.2f", fdt)) end)");
  Start();
  engine::Time::set_fixedDeltaTime(0.1f);
  engine::Time::set_timeScale(0.5f);
  // Each frame lasts 0.2 s of real time. The time scale of 0.5 makes that 0.10 for `dt`, while
  // `udt` stays 0.20, and 0.1 s of scaled time holds exactly one fixed step.
  Frames(2, 0.2);
  EXPECT_EQ(Trace(), (Lines{"U 0.10 0.20", "L", "F 0.10", "U 0.10 0.20", "L", "F 0.10"}));
  // Clears the earlier lines so that the check below sees only the frame run with the driver
  // switched off.
  Trace().clear();
  XLuaManager::DoLuaLooperEnable(false);
  Frames(1);
  EXPECT_TRUE(Trace().empty());
}

TEST_F(HostFixture, DroppedReferencesAreLetGoAfterUpdateAndAScriptErrorStopsOnlyThatFrame) {
  Main("n = 0 function Update() n = n + 1 if n == 1 then error('boom') end rec('U' .. n) end");
  Start();
  script::State& s = *XLuaManager::Instance()->GetLuaState();
  lua_newtable(s.L());
  // Queues the reference instead of freeing it at once, so the count stays at 1 until the driver
  // runs.
  s.ToTable(s.L(), -1)->QueueRelease();
  lua_pop(s.L(), 1);
  EXPECT_EQ(s.PendingReleases(), 1u);
  // In the first frame `n` becomes 1 and the error comes before `rec`; the second frame records
  // "U2". The queued reference is gone by then as well.
  Frames(2);
  EXPECT_EQ(s.PendingReleases(), 0u);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "boom")) << testing::PrintToString(log.Texts());
  EXPECT_EQ(Trace(), Lines{"U2"});
}

TEST_F(HostFixture, TheSweepFreesHandlesOfDestroyedObjects) {
  Create();
  script::State& s = *XLuaManager::Instance()->GetLuaState();
  auto* obj = engine::GameObject::Create("window");
  // a cached engine handle as the runtime keeps them: instance id -> handle userdata
  lua_State* l = s.L();
  // Pushes the handle cache table, so that the test can place an entry of its own in it.
  lua_rawgeti(l, LUA_REGISTRYINDEX, s.HandleCacheRef());
  // Lua owns this memory, but the userdata gets no metatable, so Lua will not run the C++
  // destructor. That is why the test calls it by hand at the end.
  void* mem = lua_newuserdata(l, sizeof(script::Handle));
  auto* h = new (mem) script::Handle{{script::UdKind::Handle, 1}, obj, {}, obj->weak_from_this(), true};
  lua_setfield(l, -2, "kept");  // a non-number key never confuses the cursor either
  lua_pop(l, 1);
  EXPECT_EQ(XLuaLooper::SweepStep(s), 0);
  engine::DestroyImmediate(obj);
  // The step returns how many dead handles it released: none while the object lived, one now, and
  // none again on the next call because the entry is no longer counted.
  EXPECT_EQ(XLuaLooper::SweepStep(s), 1);
  EXPECT_FALSE(h->Alive());
  EXPECT_EQ(XLuaLooper::SweepStep(s), 0);
  h->~Handle();
}

TEST_F(HostFixture, ScriptsWaitForFramesAndSeconds) {
  Main(R"(
    coroutine.start(function() rec("f0") coroutine.step(2) rec("f2") coroutine.step() rec("f3") end)
    coroutine.start(function() coroutine.wait(0.25) rec("t0.25") end)
    co = coroutine.start(function() coroutine.wait(0.1) rec("never") end)
    coroutine.stop(co)
    ok, err = pcall(coroutine.wait, 1))");
  Start();
  // `coroutine.start` runs the body at once up to its first wait, so "f0" is there before any
  // frame has passed.
  EXPECT_EQ(Trace(), Lines{"f0"});
  Frames(1);  // t=0.1
  EXPECT_EQ(Trace(), Lines{"f0"});
  Frames(1);  // 0.2
  EXPECT_EQ(Trace(), (Lines{"f0", "f2"}));
  Frames(1);  // 0.3
  // The 0.25 s wait ends in the first frame at or after that time, which is 0.3. In that frame the
  // timed wait resumes before the frame wait.
  EXPECT_EQ(Trace(), (Lines{"f0", "f2", "t0.25", "f3"}));
  // The stopped coroutine must not leave its wait behind, so nothing is pending once the others
  // have finished.
  EXPECT_EQ(XLuaWaits::Waiting(*XLuaManager::Instance()->GetLuaState()), 0);
  // The entry script called `coroutine.wait` from its main chunk under `pcall`. It kept the
  // outcome in the globals `ok` and `err`, which are read here.
  Run("rec(ok, err:find('outside a coroutine') ~= nil)");
  EXPECT_EQ(Trace().back(), "false true");
}

TEST_F(HostFixture, AnErrorInAResumedCoroutineIsLoggedAndOthersGoOn) {
  Main(R"(
    coroutine.start(function() coroutine.step() error("bad wait") end)
    coroutine.start(function() coroutine.step() rec("other") end))");
  Start();
  // Both coroutines are due in this same frame; the error in the first must not keep the second
  // from resuming.
  Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "bad wait"));
  EXPECT_EQ(Trace(), Lines{"other"});
}

TEST_F(HostFixture, GameTableReceivesEventsWithItselfFirstAndMissingMethodsAreSkipped) {
  XLuaManager::CallGameTable("OnApplicationPause", {true});  // no manager, no table: nothing
  Main(R"(
    local G = { name = "game" }
    function G:OnApplicationPause(p) rec(self.name, "pause", p) end
    function G:OnResGroupMemLimit(tag, used, budget) rec(tag, used, budget) end
    function G:OnBackPressed() error("back fails") end
    Tovrin = { XLuaManager = { BindLua_LZelmora = nil } }
    bind(G))");
  Create();
  // `bind` needs an existing state, and the entry script calls it, so it is registered between
  // Create and InitStart.
  lua_register(L(), "bind", [](lua_State* l) -> int {
    XLuaManager::BindLua_LZelmora(script::State::Main()->ToTable(l, 1));
    return 0;
  });
  XLuaManager::CallGameTable("OnApplicationPause", {true});  // no table yet: ignored
  XLuaManager::Instance()->InitStart();
  XLuaManager::CallGameTable("OnApplicationPause", {false});
  // Integer arguments reach the script as whole numbers and print as "65 64", after the table
  // itself as `self`.
  XLuaManager::CallGameTable("OnResGroupMemLimit", {std::string("ui"), int64_t{65}, int64_t{64}});
  XLuaManager::CallGameTable("OnAppLowMemory");  // missing: skipped silently
  // A missing method is skipped, but an error inside an existing one travels to the C++ caller.
  EXPECT_THROW(XLuaManager::CallGameTable("OnBackPressed"), script::ScriptError);
  EXPECT_EQ(Trace(), (Lines{"game pause false", "ui 65 64"}));
}

// Registers `bind(t)` (BindLua_LZelmora) and `wnd(t)` (a window on a new object).
void InstallBinders(lua_State* L) {
  lua_register(L, "bind", [](lua_State* l) -> int {
    XLuaManager::BindLua_LZelmora(script::State::Main()->ToTable(l, 1));
    return 0;
  });
  lua_register(L, "wnd", [](lua_State* l) -> int {
    // The object is kept between calls: a true second argument binds to the same object again,
    // anything else creates a new one. The pointer outlives a test, so the first `wnd` call in a
    // test must leave that argument out.
    static engine::GameObject* obj = nullptr;
    if (!obj || lua_toboolean(l, 2) == 0) obj = engine::GameObject::Create("wnd");
    XLuaBehaviour::BindLua_LXWnd(obj, script::State::Main()->ToTable(l, 1));
    return 0;
  });
}

TEST_F(HostFixture, ShutDownRunsOnceBeforeTheStateClosesAndARestartBuildsAFreshState) {
  Main(R"(
    starts = (starts or 0) + 1
    local G = {}
    function G:ShutDown() rec("ShutDown", starts) end
    bind(G))");
  XLuaManager* m = Create();
  InstallBinders(L());
  m->InitStart();
  EXPECT_TRUE(XLuaManager::gLZelmora);
  // Destroys the manager at once, without waiting for a frame, so ShutDown's line can be checked
  // straight away.
  engine::DestroyImmediate(m);
  EXPECT_EQ(Trace(), (Lines{"ShutDown 1"}));
  EXPECT_EQ(XLuaManager::Instance(), nullptr);
  EXPECT_FALSE(XLuaManager::gLZelmora);

  XLuaManager* again = Create();
  // Registered functions belong to one state, so the new state needs them again before its entry
  // script runs.
  InstallBinders(L());
  EXPECT_FALSE(XLuaManager::gLZelmora);  // empty until the new entry script registers
  again->InitStart();
  Frames(1);
  engine::DestroyImmediate(again);
  EXPECT_EQ(Trace(), (Lines{"ShutDown 1", "ShutDown 1"}));  // a fresh state: `starts` began anew
}

TEST_F(HostFixture, AFailingShutDownIsLoggedAndTheStateStillCloses) {
  Main("local G = {} function G:ShutDown() error('no') end bind(G)");
  XLuaManager* m = Create();
  InstallBinders(L());
  m->InitStart();
  // ShutDown raises an error here, which ends in the log and does not stop the manager from being
  // destroyed.
  engine::DestroyImmediate(m);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "ShutDown | "));
  EXPECT_EQ(XLuaManager::Instance(), nullptr);
}

TEST_F(HostFixture, WindowTablesLoseXAwakeGetXStartAndXOnDestroyAndARebindReplacesTheOldOne) {
  Main(R"(
    function mk(name) local w = { name = name }
      function w:XAwake() rec(self.name, "XAwake") end
      function w:XStart() rec(self.name, "XStart") end
      function w:XOnDestroy() rec(self.name, "XOnDestroy") end
      return w end
    wnd(mk("A")))");
  XLuaManager* m = Create();
  InstallBinders(L());
  m->InitStart();
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "mLXWnd == null"));  // XAwake ran before the table was stored
  Frames(1);
  EXPECT_EQ(Trace(), (Lines{"A XStart"}));
  Run("wnd(mk('B'), true)");  // the same object again
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "XLuaBehaviour.BindLua_LXWnd | exist old behav"));
  Frames(1);
  // The new window starts before the old one gets XOnDestroy, so for a short time both behaviours
  // exist on the same object.
  EXPECT_EQ(Trace(), (Lines{"A XStart", "B XStart", "A XOnDestroy"}));
  // An empty table can be bound; the missing XStart is only noticed when it is due, and is logged
  // with its name.
  Run("wnd({})");
  Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "func == nullXStart"));
  // A nil table is logged and raises no script error, since Run returns normally.
  Run("wnd(nil)");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "BindLua_LXWnd | luaTable == null"));
}

TEST_F(HostFixture, AsyncCallsRunAtOnceOnTheManagersTaskAndKeepErrorsThere) {
  Main("function ok(a, b) rec('called', a, b) end function bad() error('async fails') end");
  XLuaCallUtil::CallFunctionAsync(true, script::LuaFunctionPtr{}, 1);  // nothing, no manager yet
  Start();
  script::State& s = *XLuaManager::Instance()->GetLuaState();
  // Fetches a global function as a counted reference and pops the stack again, so the reference
  // alone stands for the function afterwards.
  auto fn = [&](const char* name) {
    lua_getglobal(s.L(), name);
    auto f = s.ToFunction(s.L(), -1);
    lua_pop(s.L(), 1);
    return f;
  };
  auto okFn = fn("ok");
  XLuaCallUtil::CallFunctionAsync(true, okFn, 7, std::string("x"));
  // No frame has run, so the call was made before CallFunctionAsync returned.
  EXPECT_EQ(Trace(), (Lines{"called 7 x"}));
  // After a successful call with `true` as first argument the script reference is released,
  // although the C++ pointer is still held here.
  EXPECT_FALSE(okFn->IsAlive());
  auto badFn = fn("bad");
  // The script error does not reach the caller; it shows up in the log instead.
  EXPECT_NO_THROW(XLuaCallUtil::CallFunctionAsync(true, badFn, 1));
  EXPECT_TRUE(badFn->IsAlive());  // the failed call keeps it
  EXPECT_TRUE(log.Contains("async fails"));
}

TEST_F(HostFixture, CallFunctionFindsDottedNamesAndReturnsResults) {
  Main("util = { sum = function(a, b) return a + b, 'ok' end }");
  XLuaManager* m = Start();
  XLuaArg args[] = {int64_t{2}, 3.5};
  // The dotted name is followed table by table. Each Lua return value becomes one element of the
  // result: 2 + 3.5 gives 5.5, then "ok".
  auto r = m->CallFunction("util.sum", args);
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<double>((*r)[0]), 5.5);
  EXPECT_EQ(std::get<std::string>((*r)[1]), "ok");
  // A missing last name and a missing first table both give an empty result, not an error.
  EXPECT_FALSE(m->CallFunction("util.none"));
  EXPECT_FALSE(m->CallFunction("nothing.at.all"));
}

}  // namespace
}  // namespace luahost_test
