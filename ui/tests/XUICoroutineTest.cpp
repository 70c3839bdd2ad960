// The stepped routine: which step calls come in which order, the pauses between them, what it
// does without its list, and when it lets the list go.
#include <gtest/gtest.h>

#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "ui/XUICoroutine.h"

namespace {

// Runs the routine against a script table, wheel, whose functions write down their calls and the
// engine time, which Now hands to the script. StartCo gets function names: one answers the list of
// circles, one turns a list entry into a count, and the others hear of a step, the end of a circle
// and the end of the run. The table must be handed over with InitBtLuaClass before StartCo can
// find those names. Tests then step the world and read the recorded order and times back from Lua.
int Now(lua_State* L) {
  lua_pushnumber(L, engine::Time::time());
  return 1;
}

struct SteppedRoutine : ::testing::Test {
  SteppedRoutine() {
    lua_register(L, "now", &Now);
    // count answers the entry itself unless counts overrides it, so a list of {10} means a count
    // of 10 by default. pauses holds absolute times; the tests subtract neighbours to get the real
    // pauses. The values of weak do not keep a table alive, which shows whether anything else
    // still does.
    state.DoString(R"(
      wheel = { calls = {}, pauses = {}, list = {10}, counts = {} }
      function wheel:step(n) self.calls[#self.calls + 1] = "s" .. n; self.pauses[#self.pauses + 1] = now() end
      function wheel:circleEnd(n) self.calls[#self.calls + 1] = "e" .. n end
      function wheel:done(n) self.calls[#self.calls + 1] = "done" .. n end
      function wheel:count(v) return self.counts[v] or v end
      function wheel:getList() return self.list end
      function wheel:notAList() return 5 end
      weak = setmetatable({}, { __mode = "v" })
    )");
    co = engine::GameObject::Create("wheel")->AddComponent<XUICoroutine>();
    lua_getglobal(L, "wheel");
    co->InitBtLuaClass(state.ToTable(L, -1));
    // ToTable leaves the value on the stack, so it is popped here.
    lua_pop(L, 1);
  }
  std::string Calls() {
    state.DoString("__calls = table.concat(wheel.calls, ' ')");
    lua_getglobal(L, "__calls");
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
  }
  // The list function can be swapped, to try a name that is missing or one that answers something
  // else.
  void Start(const char* listFun = "getList") { co->StartCo("step", "count", "circleEnd", "done", listFun); }

  engine::World world;
  script::State state;
  // Members are initialised in the order they are declared, so state has to stand before L.
  lua_State* L = state.L();
  XUICoroutine* co = nullptr;
};

TEST_F(SteppedRoutine, TheLastCircleAcceleratesRunsAndDecelerates) {
  co->SetStepParam(3, 4);
  Start();
  world.StepFrames(30, 0.1);
  // circleEnd gets the number of the circle's last step, here 9, and done gets 0.
  EXPECT_EQ(Calls(), "s1 s2 s3 s4 s5 s6 s7 s8 s9 e9 done0");
}

TEST_F(SteppedRoutine, OnlyTheLastOfTwoCirclesDecelerates) {
  co->SetStepParam(3, 4);
  co->SetTimeParam(0.1f, 0.2f, 0.3f, 0.5f);
  state.DoString("wheel.list = {10, 8.5}");  // 8.5 reads as 8
  Start();
  // 200 steps of 0.05 give ten seconds, enough for both circles and their pauses.
  world.StepFrames(200, 0.05);
  EXPECT_EQ(Calls(), "s1 s2 s3 s4 s5 s6 s7 s8 s9 e9 s1 s2 s3 s4 s5 s6 s7 e7 done0");
  // the pauses after each step of the second circle: accelerating, steady, decelerating
  state.DoString(R"(
    local p = wheel.pauses
    gaps = {}
    for i = 10, #p - 1 do gaps[#gaps + 1] = string.format("%.2f", p[i + 1] - p[i]) end
    gaps = table.concat(gaps, " ")
  )");
  // The first circle made 9 steps, so entry 10 is step 1 of the second. Its 7 steps leave 6 gaps:
  // 0.10 after steps 1 to 3, 0.20 after step 4, and 0.30 after steps 5 and 6.
  lua_getglobal(L, "gaps");
  EXPECT_STREQ(lua_tostring(L, -1), "0.10 0.10 0.10 0.20 0.30 0.30");
}

TEST_F(SteppedRoutine, AcceleratingPausesShrinkByTheirDeltaAndStaySo) {
  co->SetStepParam(3, 0);
  co->SetTimeParam(0.2f, 0, 0, 0);
  co->SetDeltaParam(0.05f, 0);
  // The entry 10 now counts as 3, so the circle consists of the three accelerating steps and
  // nothing else.
  state.DoString("wheel.counts[10] = 3");
  Start();
  // The steps are finer than the delta of 0.05, so a pause shortened from 0.20 to 0.15 shows up in
  // the times.
  world.StepFrames(100, 0.01);
  state.DoString(R"(
    local p = wheel.pauses
    gaps = string.format("%.2f %.2f", p[2] - p[1], p[3] - p[2])
  )");
  lua_getglobal(L, "gaps");
  EXPECT_STREQ(lua_tostring(L, -1), "0.20 0.15");
  EXPECT_EQ(Calls(), "s1 s2 s3 e3 done0");
  EXPECT_NEAR(co->time_add, 0.05f, 1e-6);  // the third pause was 0.1; a new start begins at 0.05
}

TEST_F(SteppedRoutine, WithoutItsListItWarnsAndEndsAtOnce) {
  struct Case {
    const char* listFun;
    const char* warning;
  };
  for (const Case& c : {Case{"missing", "unknown fun | table: "},
                        Case{"notAList", "XUICoroutine | StartCo | notAList answered no table"}}) {
    // A capture for each case, so a warning from the previous one cannot satisfy the check.
    engine::LogCapture log;
    state.DoString("wheel.calls = {}");
    Start(c.listFun);
    world.Step(0.1);
    // done is still called, so a script waiting for the end hears of it even though no step ran.
    EXPECT_EQ(Calls(), "done0") << c.listFun;
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, c.warning)) << c.listFun;
  }
  engine::LogCapture log;
  co->InitBtLuaClass(nullptr);
  Start();
  // This warning comes from StartCo itself; no world step is needed to see it.
  EXPECT_TRUE(
      log.Contains(engine::LogType::Warning, "XUICoroutine | StartCo | no table to ask for the step list: getList"));
}

TEST_F(SteppedRoutine, StoppingOrDestroyingLetsTheListGo) {
  // Long pauses, and no world step before the stop, keep the routine unfinished while it holds the
  // list.
  co->SetTimeParam(1, 1, 1, 1);
  co->SetStepParam(3, 0);
  state.DoString("wheel.list = {10}; weak.list = wheel.list");
  Start();
  // With the field cleared, the routine's own reference is what keeps the list alive. Collecting
  // twice also frees what a first pass merely finalised.
  state.DoString("wheel.list = nil; collectgarbage(); collectgarbage()");
  state.DoString("held = weak.list ~= nil");
  lua_getglobal(L, "held");
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  co->StopCoroutine();
  state.DoString("collectgarbage(); collectgarbage(); held = weak.list ~= nil");
  lua_getglobal(L, "held");
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);

  state.DoString("wheel.list = {10}; weak.list = wheel.list");
  Start();
  state.DoString("wheel.list = nil");
  // The object goes while the routine is still running, so the list must be let go without a call
  // to StopCoroutine.
  engine::Destroy(co->gameObject());
  world.Step(0.1);
  state.DoString("collectgarbage(); collectgarbage(); held = weak.list ~= nil; weak.wheel = wheel; wheel = nil");
  lua_getglobal(L, "held");
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  state.DoString("collectgarbage(); collectgarbage(); held = weak.wheel ~= nil");
  lua_getglobal(L, "held");
  EXPECT_FALSE(lua_toboolean(L, -1));  // the table and its functions went with the component
}

}  // namespace
