// The model agent and the engine's navigation agent as the scripts see them, and a script that
// chains two moves through the completion callback.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/tests/NavTestKit.h"
#include "map/XModelAgent.h"

namespace {

// The agent's member list is checked first, then a live agent walks over a small navigation mesh
// under script control. Moves are started from Lua with a completion function, and the C++ loop
// steps the world until the agent reports that it has stopped. The functions append letters to the
// global calls, which records which moves completed and in what order.
struct NavWraps : wrapstest::ScriptWrapsFixture {
  NavWraps() : ScriptWrapsFixture("navwraps") {}
};

TEST_F(NavWraps, TheModelAgentOffersExactlyItsMembers) {
  // The probe reads classes of the framework module; the model agent sits in the global table.
  state.DoString("Tovrin.__probe = XModelAgent");
  const std::map<std::string, std::string> expected = {
      {"MoveToTrans", "f"}, {"MoveToPosition", "f"},  {"MoveStop", "f"}, {"navAgent", "rw"},
      {"targetTransform", "rw"}, {"targetPosition", "rw"}, {"isMove", "rw"}};
  EXPECT_EQ(Offered("__probe"), expected);
  // The alias is removed again, so that the framework table holds just its own names afterwards.
  state.DoString("Tovrin.__probe = nil");
  state.DoString(R"(
    local Q = Engine.AI.ObstacleAvoidanceType
    kinds = type(Engine.AI.NavMeshAgent) .. " " .. tostring(Q.IntToEnum(1) == Q.LowQualityObstacleAvoidance)
  )");
  EXPECT_EQ(Global("kinds"), "table true");
}

TEST_F(NavWraps, AMoveChainedFromTheScriptsCallbackStands) {
  navtest::FloorWithWall scene;
  // The mesh is added before the navigation agent exists, and the step further down gives the
  // agent a frame on it before the first move is asked for.
  engine::NavMesh::AddNavMeshData(scene.Build());
  auto* go = engine::GameObject::Create("model");
  go->transform()->set_position({-5, 0, -5});
  go->AddComponent<engine::NavMeshAgent>()->speed = 6;
  auto* agent = go->AddComponent<XModelAgent>();
  world.Step(1.0 / 30);
  script::Push(L, static_cast<engine::Component*>(agent));
  lua_setglobal(L, "agent");
  state.DoString(R"(
    calls = ""
    agent:MoveToPosition(-5, 0, -8, function()
      calls = calls .. "A"
      agent:MoveToPosition(-8, 0, -8, function() calls = calls .. "B" end)
    end)
    moving = tostring(agent.isMove)
    avoid = tostring(agent.navAgent.obstacleAvoidanceType == Engine.AI.ObstacleAvoidanceType.LowQualityObstacleAvoidance)
  )");
  // isMove is set by the call itself, before any frame has run.
  EXPECT_EQ(Global("moving"), "true");
  EXPECT_EQ(Global("avoid"), "true");
  // Both legs are 3 units, about a second in all at speed 6, so 300 frames, or ten seconds, are
  // just a bound against an endless loop. The loop goes on after "A" because the move started
  // inside that callback keeps isMove true. If finishing the first move cleared the second, the
  // loop would end with "A" and x near -5.
  for (int i = 0; i < 300 && agent->isMove; ++i) world.Step(1.0 / 30);
  EXPECT_EQ(Global("calls"), "AB");
  EXPECT_NEAR(go->transform()->position().x, -8, 0.15f);
  state.DoString("agent:MoveToPosition(5, 0, 5, function() calls = calls .. 'C' end) agent:MoveStop(false)");
  world.StepFrames(5, 1.0 / 30);
  // A move ended by MoveStop(false) does not run its completion function, so no "C" appears in the
  // five frames after it.
  EXPECT_EQ(Global("calls"), "AB");
}

}  // namespace
