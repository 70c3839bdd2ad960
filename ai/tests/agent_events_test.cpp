// Agent events: the registration limit, firing after the move, reverse order, pooled reuse by
// another agent, release without a call, and scripts that change the lists or destroy the agent
// from inside the call.

#include "ai/tests/crowd_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "ai/XAgentEvents.h"
#include "core/script/ScriptValues.h"
#include "engine/Object.h"

namespace {

using crowd_test::CrowdWorld;

// The arguments of one script call, copied out of Lua so that they stay valid after the call
// returns or the agent is gone.
struct Call {
  std::string wayTag;
  int32_t nodeIndex;
  engine::Vector3 position;
};

// Global because a plain Lua C function carries no captures. SetUp points it at the recorder, and
// a test may replace it to act from inside the call.
std::function<void(const Call&)> gOnCall;

// Keeps Lua arguments 1, 2 and 4; the third is not recorded.
int Native(lua_State* L) {
  Call call{lua_tostring(L, 1), static_cast<int32_t>(lua_tointeger(L, 2)),
            script::Traits<engine::Vector3>::Check(L, 4)};
  if (gOnCall) gOnCall(call);
  return 0;
}

struct AgentEventsTest : CrowdWorld {
  void SetUp() override {
    CrowdWorld::SetUp();
    lua_pushcfunction(state.L(), Native);
    lua_setglobal(state.L(), "native");
    state.DoString("handler = function(...) native(...) end");
    gOnCall = [this](const Call& call) { calls.push_back(call); };
    crowd = MakeCrowd(XAIStyle::Empty, "events");
  }
  // The hook captures the fixture, and in some tests locals that are already gone, so it is
  // cleared before the world is torn down and a late call finds nothing to run.
  void TearDown() override {
    gOnCall = nullptr;
    CrowdWorld::TearDown();
  }
  script::LuaFunctionPtr Handler() {
    script::StackGuard guard(state.L());
    lua_getglobal(state.L(), "handler");
    return state.ToFunction(state.L(), -1);
  }
  // Without a function of its own, each registration gets a fresh handle to the Lua handler. The
  // fixed 1 comes back as the call's nodeIndex.
  bool Reg(XAIMoveAgent* agent, int32_t limit, const std::string& tag, engine::Vector3 at,
           script::LuaFunctionPtr fn = nullptr) {
    return agent->agentEvent()->EventReg_WayCurve(limit, tag, 1, 2, at, fn ? fn : Handler());
  }
  std::string Tags() const {
    std::string joined;
    for (const Call& c : calls) joined += (joined.empty() ? "" : ",") + c.wayTag;
    return joined;
  }

  XAIMoveManager* crowd = nullptr;
  std::vector<Call> calls;
};

// With two events pending, a limit of 2 refuses the third. A limit of 0 means no limit, so the
// fourth call is accepted and three events are pending.
TEST_F(AgentEventsTest, ALimitCapsPendingEventsOfTheKind) {
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {});
  EXPECT_TRUE(Reg(a, 2, "one", {9, 0, 9}));
  EXPECT_TRUE(Reg(a, 2, "two", {9, 0, 9}));
  EXPECT_FALSE(Reg(a, 2, "three", {9, 0, 9}));
  EXPECT_TRUE(Reg(a, 0, "unlimited", {9, 0, 9}));
  EXPECT_EQ(a->agentEvent()->GetTypeEvtCount<XAgentWayCurveEvent>(), 3);
}

// The agent stands at (1, 0, 1): "first" is 0.2 away and "second" 0.1, so both fire in one step,
// while "far", more than 5 away, stays pending.
TEST_F(AgentEventsTest, EventsFireAfterTheMoveLastRegisteredFirstAndReturnToThePool) {
  XAIMoveAgent* a = MakeAgent(crowd, 1, 1, {});
  EXPECT_TRUE(Reg(a, 0, "first", {1, 0, 1.2f}));
  EXPECT_TRUE(Reg(a, 0, "second", {1.1f, 0, 1}));
  EXPECT_TRUE(Reg(a, 0, "far", {5, 0, 5}));
  world.Step(0.02);
  EXPECT_EQ(Tags(), "second,first");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].nodeIndex, 1);
  // The call reports where the agent stands, not the event's own point, which is (1.1, 0, 1) here.
  EXPECT_EQ(calls[0].position, engine::Vector3(1, 0, 1));
  EXPECT_EQ(a->agentEvent()->GetTypeEvtCount<XAgentWayCurveEvent>(), 1);
  // Held by reference, so the size check after the next registration sees one of the two pooled
  // events taken out.
  const auto& pool = crowd->agentEvtFactory()->typeEvtWorkers[std::type_index(typeid(XAgentWayCurveEvent))];
  ASSERT_EQ(pool.size(), 2u);
  EXPECT_FALSE(pool[0]->evtBehav());  // pooled events hold no owner and no function
  EXPECT_FALSE(pool[0]->evtLuaFunc());

  // A pooled event taken by another agent reports that agent.
  XAIMoveAgent* b = MakeAgent(crowd, 7, 7, {});
  EXPECT_TRUE(Reg(b, 0, "reused", {7, 0, 7}));
  EXPECT_EQ(pool.size(), 1u);
  world.Step(0.02);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].wayTag, "reused");
  EXPECT_EQ(calls[2].position, engine::Vector3(7, 0, 7));
}

TEST_F(AgentEventsTest, DestroyingTheAgentReleasesPendingFunctionsUncalled) {
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {});
  script::LuaFunctionPtr fn = Handler();
  EXPECT_TRUE(Reg(a, 0, "pending", {9, 0, 9}, fn));
  EXPECT_TRUE(fn->IsAlive());
  engine::DestroyImmediate(a->gameObject());
  // The test still holds its pointer; what ended is the Lua function behind it.
  EXPECT_FALSE(fn->IsAlive());
  EXPECT_TRUE(calls.empty());
}

// "destroyer" is registered last and so runs first. "later" is only 0.1 away and would fire in the
// same step if the walk went on after the agent's destruction.
TEST_F(AgentEventsTest, ACallThatDestroysItsOwnAgentEndsTheWalk) {
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {});
  engine::GameObject* go = a->gameObject();
  EXPECT_TRUE(Reg(a, 0, "later", {0, 0, 0.1f}));
  EXPECT_TRUE(Reg(a, 0, "destroyer", {0, 0, 0}));
  // Replaces the recorder from SetUp, so it must store the call itself, and does so before it
  // destroys the agent.
  gOnCall = [&](const Call& call) {
    calls.push_back(call);
    if (call.wayTag == "destroyer") engine::DestroyImmediate(go);
  };
  world.Step(0.02);
  EXPECT_EQ(Tags(), "destroyer");  // the list went with the agent
  world.Step(0.02);
  EXPECT_EQ(Tags(), "destroyer");
}

// "inner" lies right where the agent stands, so only the rule that a new event waits keeps it out
// of the first step.
TEST_F(AgentEventsTest, AnEventRegisteredDuringTheCallWaitsForTheNextFrame) {
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {});
  EXPECT_TRUE(Reg(a, 0, "outer", {0, 0, 0}));
  gOnCall = [&](const Call& call) {
    calls.push_back(call);
    if (call.wayTag == "outer") Reg(a, 0, "inner", {0, 0, 0});
  };
  world.Step(0.02);
  EXPECT_EQ(Tags(), "outer");
  world.Step(0.02);
  EXPECT_EQ(Tags(), "outer,inner");
}

TEST_F(AgentEventsTest, AfterTheCrowdGoesRemovedEventsAreOnlyDestroyed) {
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {});
  EXPECT_TRUE(Reg(a, 0, "orphan", {0, 0, 0}));
  // This shared pointer keeps the event list usable after the crowd is destroyed, so it can be
  // driven by hand below.
  std::shared_ptr<XAIMoveAgentEvtMgr> events = a->_agentEvent;
  engine::DestroyImmediate(crowd->gameObject());
  world.Step(0.02);  // no manager: the agent neither moves nor runs its events
  EXPECT_TRUE(calls.empty());
  // The event still fires, but with no factory to take it back its removal logs an error. A new
  // registration then fails for the same reason.
  events->OnUpdate(a);
  EXPECT_EQ(Tags(), "orphan");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XAgentBaseEvtMgr.RemoveEvent | evt factory is empty"));
  EXPECT_FALSE(events->EventReg_WayCurve(0, "none", 0, 0, {}, Handler()));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XAgentBaseEvtMgr.CreateEvent | evt factory is empty"));
}

}  // namespace
