// Waypoint graphs, workers and the linear mover driven by scripts: nodes as tables, keys and
// positions, the move mode, and scripts acting from inside the worker's and the mover's calls
// (new work, a pause, the worker destroyed, a move chained on its end).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/XMoveMeta.h"
#include "ai/XWayPointMeta.h"
#include "ai/XWayPointWorker.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace {

using engine::Vector3;

struct WayPointWraps : wrapstest::ScriptWrapsFixture {
  WayPointWraps() : ScriptWrapsFixture("waypointwraps") {}

  // A graph of A (0,0,0) - B (4,0,0) - C (4,0,3), linked both ways, as a script authors it, and
  // a worker standing on A: globals graph and worker.
  XWayPointWorker* Walker() {
    engine::GameObject* ways = engine::GameObject::Create("ways");
    made.emplace_back(ways);
    script::Push(L, static_cast<engine::Component*>(ways->AddComponent<XWayPointMeta>()));
    lua_setglobal(L, "graph");
    auto* worker = engine::GameObject::Create("walker")->AddComponent<XWayPointWorker>();
    made.emplace_back(worker->gameObject());
    script::Push(L, static_cast<engine::Component*>(worker));
    lua_setglobal(L, "worker");
    state.DoString(R"(
      local V = Engine.Vector3.New
      graph.wayNodes = {
        {nodeKey = 10, nodePosition = V(0, 0, 0), nodeNeighbourIndexes = {1}},
        {nodeKey = 20, nodePosition = V(4, 0, 0), nodeNeighbourIndexes = {0, 2}},
        {nodeKey = 30, nodePosition = V(4, 0, 3), nodeNeighbourIndexes = {1}},
      }
      graph:InitWayNodeKeyIndexDict()
      worker.wayPointMeta = graph
      trace = ""
    )");
    return worker;
  }
  // Destroys what Walker made, so one worker calls back at a time.
  void Reset() {
    for (const engine::Ref<engine::GameObject>& go : made)
      if (go) engine::DestroyImmediate(go.Get());
    made.clear();
  }

  std::vector<engine::Ref<engine::GameObject>> made;
};

TEST_F(WayPointWraps, AScriptAuthorsAGraphAndSetsWork) {
  XWayPointWorker* worker = Walker();
  state.DoString(R"(
    graph.wayNodePosOffset = Engine.Vector3.New(0, 1, 0)
    count = graph.Count
    index = graph:FindWayNodeIndex(30)
    local ok, pos = graph:FindNodePosByKey(20, Engine.Vector3.New(0, 0, 0))
    found = tostring(ok) .. " " .. pos.x .. "," .. pos.y
    local node = graph.wayNodes[2]
    second = node.nodeKey .. ":" .. node.nodeNeighbourIndexes[2] .. ":" .. graph:GetNodePosition(node).y
    byKey = graph.wayNodeIndexByKey[10]
    graph.wayNodeIndexByKey = {[77] = 2}
    moved = graph:FindWayNodeIndex(77)
    graph:InitWayNodeKeyIndexDict()
    once = Tovrin.XWayPointMoveMode.IntToEnum(0) == Tovrin.XWayPointMoveMode.wayPointMoveOnce
    worker:SetWayPointWork(10, 30, 2, Tovrin.XWayPointMoveMode.wayPointMovePingPong)
    pingPong = worker.moveMode == Tovrin.XWayPointMoveMode.wayPointMovePingPong
    speed = worker.moveSpeed
    noPath = worker.nodePaths == nil
  )");
  EXPECT_EQ(Global("count"), "3");
  EXPECT_EQ(Global("index"), "2");
  EXPECT_EQ(Global("found"), "true 4,1");
  EXPECT_EQ(Global("second"), "20:2:1");
  EXPECT_EQ(Global("byKey"), "0");
  EXPECT_EQ(Global("moved"), "2");
  EXPECT_EQ(Global("once"), "true");
  EXPECT_EQ(Global("pingPong"), "true");
  EXPECT_EQ(Global("speed"), "2");
  EXPECT_EQ(Global("noPath"), "true");
  EXPECT_TRUE(worker->isWorkActive);
  world.Step(0.5);
  state.DoString("paths = #worker.nodePaths .. ':' .. worker.nodePaths[3].nodeKey .. ':' .. worker.nodePathDistance");
  EXPECT_EQ(Global("paths"), "3:30:7");
}

// What a script does inside onWorkerTurn takes effect: the leg was set up before the call, and
// nothing the worker held before the call is used after it.
TEST_F(WayPointWraps, ScriptsActingInsideTheTurnCallSeeTheirChangeKept) {
  struct Case {
    const char* name;
    const char* onTurn;  // the body of onWorkerTurn, run on the first turn only
    const char* after;   // a check read after the frames
    const char* expect;
  };
  const Case cases[] = {
      {"new work", "worker:SetWayPointWork(30, 10, 1, Tovrin.XWayPointMoveMode.wayPointMoveOnce)",
       "tostring(worker.nodePaths[1].nodeKey) .. ' ' .. worker.nodeEndKey", "30 10"},
      {"pause", "worker:PauseWayPointWork()",
       "tostring(worker.isWorkActive) .. ' ' .. tostring(worker.isMoving) .. ' ' .. worker.nodePathIndex",
       "false true 1"},
      {"destroyed", "Engine.Object.DestroyImmediate(worker.gameObject)", "tostring(turns)", "1"},
  };
  for (const Case& c : cases) {
    Reset();
    Walker();
    state.DoString(std::string("turns = 0 worker.onWorkerTurn = function() turns = turns + 1 if turns == 1 then ") +
                   c.onTurn + " end end");
    state.DoString("worker:SetWayPointWork(10, 30, 1, Tovrin.XWayPointMoveMode.wayPointMoveOnce)");
    world.StepFrames(3, 1.0);
    state.DoString(std::string("got = ") + c.after);
    EXPECT_EQ(Global("got"), c.expect) << c.name;
  }
}

// The walk in once mode ends, and a script starts the walk back from inside the end call.
TEST_F(WayPointWraps, AWalkChainedInsideItsEndCallRuns) {
  XWayPointWorker* worker = Walker();
  worker->transform()->set_position(Vector3(4, 0, 0));
  state.DoString(R"(
    ends = 0
    worker.onCityWayMoveStatus = function()
      ends = ends + 1
      if ends == 1 then worker:SetWayPointWork(20, 10, 1, Tovrin.XWayPointMoveMode.wayPointMoveOnce) end
    end
    worker:SetWayPointWork(20, 30, 1, Tovrin.XWayPointMoveMode.wayPointMoveOnce)
  )");
  world.StepFrames(20, 1.0);
  EXPECT_EQ(Global("ends"), "2");
  EXPECT_EQ(worker->transform()->position(), Vector3(0, 0, 0));
}

// A script chains a second move inside onMoveEnd with a new function: that one is kept and
// heard at the second end; the called one is released.
TEST_F(WayPointWraps, AMoveChainedInsideOnMoveEndKeepsItsNewFunction) {
  auto* mover = engine::GameObject::Create("mover")->AddComponent<XMoveMeta>();
  script::Push(L, static_cast<engine::Component*>(mover));
  lua_setglobal(L, "mover");
  state.DoString(R"(
    heard = ""
    second = function() heard = heard .. "second " end
    mover.onMoveEnd = function()
      heard = heard .. "first "
      mover.onMoveEnd = second
      mover.moveTarPos = Engine.Vector3.New(0, 0, 2)
    end
    mover.moveSpeed = 2
    mover.moveTarPos = Engine.Vector3.New(2, 0, 0)
    total = mover.moveTotalTime
  )");
  EXPECT_EQ(Global("total"), "1");
  world.StepFrames(2, 1.0);
  EXPECT_EQ(Global("heard"), "first ");
  EXPECT_TRUE(mover->onMoveEnd && mover->onMoveEnd->IsAlive());
  EXPECT_TRUE(mover->isMoving);
  world.StepFrames(3, 1.0);
  EXPECT_EQ(Global("heard"), "first second ");
  EXPECT_EQ(mover->transform()->position(), Vector3(0, 0, 2));
  state.DoString("gone = mover.onMoveEnd == nil and mover.isMoving == false");
  EXPECT_EQ(Global("gone"), "true");
}

}  // namespace
