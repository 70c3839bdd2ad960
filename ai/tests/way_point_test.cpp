// The waypoint graph and worker in a running world: walks once and back and forth, the search
// spread over frames, its choice of path, random ends, refused and unreachable work, searches
// dropped mid-way, the speed change, and graphs whose improvements outnumber their nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ai/XWayPointMeta.h"
#include "ai/XWayPointWorker.h"
#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "foundation/XMath.h"

namespace {

using engine::Vector3;
using Mode = XWayPointMoveMode;

XWayPointNode N(int32_t key, float x, float z, std::vector<int32_t> links) {
  return XWayPointNode{key, Vector3(x, 0, z), std::move(links)};
}

struct WayPointTest : ::testing::Test {
  // The scripts' callbacks: each appends to the trace (a turn as the key of the node turned to,
  // the end of a once walk as "E") and then runs the test's hook, if any.
  static inline XWayPointWorker* gWorker = nullptr;
  static inline std::string gTrace;
  static inline std::function<void()> gOnTurn;
  static int Turn(lua_State*) {
    gTrace += std::to_string((*gWorker->nodePaths)[static_cast<size_t>(gWorker->nodePathIndex)].nodeKey) + " ";
    if (gOnTurn) gOnTurn();
    return 0;
  }
  static int Status(lua_State*) {
    gTrace += "E ";
    return 0;
  }

  // Destroys what the last case made, so only one worker walks and calls back at a time.
  void Reset() {
    for (const engine::Ref<engine::GameObject>& made : mMade)
      if (made) engine::DestroyImmediate(made.Get());
    mMade.clear();
    gTrace.clear();
  }

  void TearDown() override {
    Reset();
    gWorker = nullptr;
    gTrace.clear();
    gOnTurn = nullptr;
  }

  // A graph authored while its object is inactive, so its creation builds the key map.
  XWayPointMeta* Graph(std::vector<XWayPointNode> nodes, Vector3 offset = {}) {
    engine::GameObject* go = engine::GameObject::Create("graph");
    mMade.emplace_back(go);
    go->SetActive(false);
    auto* graph = go->AddComponent<XWayPointMeta>();
    graph->wayNodes = std::move(nodes);
    graph->wayNodePosOffset = offset;
    go->SetActive(true);
    return graph;
  }

  XWayPointWorker* Worker(XWayPointMeta* graph, Vector3 at = {}) {
    engine::GameObject* go = engine::GameObject::Create("walker");
    mMade.emplace_back(go);
    go->transform()->set_position(at);
    auto* worker = go->AddComponent<XWayPointWorker>();
    worker->wayPointMeta = engine::Ref<XWayPointMeta>(graph);
    lua_pushcfunction(state.L(), &Turn);
    worker->onWorkerTurn = state.ToFunction(state.L(), -1);
    lua_pushcfunction(state.L(), &Status);
    worker->onCityWayMoveStatus = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 2);
    gWorker = worker;
    return worker;
  }

  // Frames until the search is over (at most `limit`).
  int SearchFrames(XWayPointWorker* worker, int limit = 1000) {
    int frames = 0;
    do {
      world.Step(1.0);
      ++frames;
    } while (worker->isPathFinding && frames < limit);
    return frames;
  }

  static std::string Keys(const XWayPointWorker* worker) {
    std::string keys;
    if (worker->nodePaths)
      for (const XWayPointNode& n : *worker->nodePaths) keys += std::to_string(n.nodeKey) + " ";
    return keys;
  }

  // A (0,0,0) - B (4,0,0) - C (4,0,3), linked both ways.
  std::vector<XWayPointNode> Abc() { return {N(10, 0, 0, {1}), N(20, 4, 0, {0, 2}), N(30, 4, 3, {1})}; }

  engine::World world;
  script::State state;
  std::vector<engine::Ref<engine::GameObject>> mMade;
};

TEST_F(WayPointTest, TheGraphAnswersByKeyWithItsOffset) {
  XWayPointMeta* graph = Graph({N(7, 1, 2, {}), N(9, 3, 4, {}), N(7, 5, 6, {})}, Vector3(10, 1, 0));
  EXPECT_EQ(graph->Count(), 3);
  EXPECT_EQ(graph->FindWayNodeIndex(9), 1);
  EXPECT_EQ(graph->FindWayNodeIndex(7), 0);  // a key met twice keeps its first index
  EXPECT_EQ(graph->FindWayNodeIndex(8), -1);
  Vector3 pos(1, 1, 1);
  EXPECT_TRUE(graph->FindNodePosByKey(9, pos));
  EXPECT_EQ(pos, Vector3(13, 1, 4));
  EXPECT_FALSE(graph->FindNodePosByKey(8, pos));
  EXPECT_EQ(pos, Vector3::zero());
  graph->wayNodes.resize(1);  // the map is stale until rebuilt: its index is outside the list now
  EXPECT_FALSE(graph->FindNodePosByKey(9, pos));
  graph->InitWayNodeKeyIndexDict();
  EXPECT_EQ(graph->FindWayNodeIndex(9), -1);
}

// From A to C, standing on A: a leg of length 0 to A (no turn), then B and C, then the end is
// told once and the worker stays idle with its path.
TEST_F(WayPointTest, AOnceWalkVisitsEveryNodeAndTellsTheEndOnce) {
  XWayPointWorker* worker = Worker(Graph(Abc()));
  worker->SetWayPointWork(10, 30, 1.0f, Mode::wayPointMoveOnce);
  EXPECT_TRUE(worker->isWorkActive);
  world.Step(1.0);  // the search ends in its first frame and the leg to A starts
  EXPECT_EQ(Keys(worker), "10 20 30 ");
  EXPECT_FLOAT_EQ(worker->nodePathDistance, 7.0f);
  EXPECT_EQ(gTrace, "");
  world.StepFrames(3, 1.0);  // at A, then 2 s towards B
  EXPECT_EQ(gTrace, "20 ");
  EXPECT_EQ(worker->transform()->position(), Vector3(2, 0, 0));
  EXPECT_EQ(worker->transform()->forward(), Vector3(1, 0, 0));
  world.StepFrames(5, 1.0);
  EXPECT_EQ(gTrace, "20 30 E ");
  EXPECT_EQ(worker->transform()->position(), Vector3(4, 0, 3));
  EXPECT_FALSE(worker->isMoving);
  EXPECT_EQ(worker->nodePathIndex, -1);
  world.StepFrames(5, 1.0);
  EXPECT_EQ(gTrace, "20 30 E ");
  EXPECT_EQ(Keys(worker), "10 20 30 ");
  EXPECT_TRUE(worker->isWorkActive);
}

TEST_F(WayPointTest, APingPongWalkTurnsBackAtBothEnds) {
  XWayPointWorker* worker = Worker(Graph(Abc()));
  worker->SetWayPointWork(10, 30, 1.0f, Mode::wayPointMovePingPong);
  world.StepFrames(28, 1.0);
  EXPECT_EQ(gTrace, "20 30 20 10 20 30 20 10 ");
  EXPECT_TRUE(worker->nodePathIsMoveBack);
  // New work walks its path forwards from its begin, whatever the last walk's direction.
  worker->SetWayPointWork(30, 10, 1.0f, Mode::wayPointMovePingPong);
  world.StepFrames(2, 1.0);
  EXPECT_EQ(worker->nodePathIndex, 0);
  EXPECT_FALSE(worker->nodePathIsMoveBack);
}

TEST_F(WayPointTest, WorkThatFindsNoWalkPausesAndOnlyAnUnreachableEndWarns) {
  struct Case {
    int32_t begin, end;
    std::vector<XWayPointNode> nodes;
    const char* warning;
  };
  const Case cases[] = {
      {10, 10, Abc(), nullptr},
      {10, 30, {N(10, 0, 0, {1}), N(20, 4, 0, {0}), N(30, 4, 3, {1})}, "can't find waypoint path | 10 -> 30"},
  };
  for (const Case& c : cases) {
    Reset();
    engine::LogCapture log;
    XWayPointWorker* worker = Worker(Graph(c.nodes));
    worker->SetWayPointWork(c.begin, c.end, 1.0f, Mode::wayPointMoveOnce);
    world.StepFrames(3, 1.0);
    EXPECT_FALSE(worker->isWorkActive) << c.begin << "->" << c.end;
    EXPECT_FALSE(worker->isPathFinding);
    EXPECT_FALSE(worker->nodePaths);
    EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_TRUE(log.Contains(engine::LogType::Warning, c.warning));
    }
  }
}

// With a budget of 1 the search yields after every node that has links, and after every
// read-back step: a chain of four takes 3 expansions and 3 steps, the frame that finds the
// path coming after them.
TEST_F(WayPointTest, ABudgetOfOneYieldsAfterEveryNodeWithLinks) {
  struct Case {
    const char* name;
    std::vector<XWayPointNode> nodes;
    int frames;
  };
  const Case cases[] = {
      {"chain", {N(0, 0, 0, {1}), N(1, 1, 0, {2}), N(2, 2, 0, {3}), N(3, 3, 0, {})}, 7},
      {"dead end", {N(0, 0, 0, {4, 1}), N(1, 1, 0, {2}), N(2, 2, 0, {3}), N(3, 3, 0, {}), N(4, 2, 0, {})}, 7},
      {"side node with a link", {N(0, 0, 0, {4, 1}), N(1, 1, 0, {2}), N(2, 2, 0, {3}), N(3, 3, 0, {}), N(4, 2, 0, {0})},
       8},
  };
  for (const Case& c : cases) {
    Reset();
    XWayPointWorker* worker = Worker(Graph(c.nodes));
    worker->runCountPerFrame = 1;
    worker->SetWayPointWork(0, 3, 1.0f, Mode::wayPointMoveOnce);
    EXPECT_EQ(SearchFrames(worker), c.frames) << c.name;
    EXPECT_EQ(Keys(worker), "0 1 2 3 ") << c.name;
    EXPECT_TRUE(worker->isMoving) << c.name;
  }
}

// Every link costs 1: a direct link beats two hops even when the middle node looks as close to
// the end and is expanded first.
TEST_F(WayPointTest, ADirectLinkBeatsTwoHops) {
  XWayPointWorker* worker = Worker(Graph({N(1, 0, 0, {1, 2}), N(2, 2, 0, {2}), N(3, 2, 0, {})}));
  worker->SetWayPointWork(1, 3, 1.0f, Mode::wayPointMoveOnce);
  world.Step(1.0);
  EXPECT_EQ(Keys(worker), "1 3 ");
  EXPECT_FLOAT_EQ(worker->nodePathDistance, 2.0f);
}

TEST_F(WayPointTest, RandomEndsNeverTakeTheLastDrawAndAOneNodeGraphRefusesARandomEnd) {
  struct Case {
    const char* name;
    std::vector<XWayPointNode> nodes;
    int32_t begin;
    int32_t beginIndex, endIndex;
    bool active;
  };
  const Case cases[] = {
      {"both random", {N(5, 0, 0, {1}), N(6, 1, 0, {0})}, -1, 0, 1, true},
      {"random end from the last node", {N(5, 0, 0, {1}), N(6, 1, 0, {0})}, 6, 1, 0, true},
      {"one node", {N(5, 0, 0, {})}, -1, 0, -1, false},
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      Reset();
      XRandom::Seed(seed);
      XWayPointWorker* worker = Worker(Graph(c.nodes));
      worker->SetWayPointWork(c.begin, -1, 1.0f, Mode::wayPointMoveOnce);
      EXPECT_EQ(worker->nodeBeginIndex, c.beginIndex) << c.name;
      EXPECT_EQ(worker->nodeEndIndex, c.endIndex) << c.name;
      EXPECT_EQ(worker->isWorkActive, c.active) << c.name;
    }
  }
}

TEST_F(WayPointTest, UnknownKeysAndMissingGraphsSetNoWork) {
  XWayPointWorker* worker = Worker(Graph(Abc()));
  worker->SetWayPointWork(99, 30, 1.0f, Mode::wayPointMoveOnce);
  EXPECT_EQ(worker->nodeBeginKey, -1);
  worker->SetWayPointWork(20, 99, 1.0f, Mode::wayPointMoveOnce);
  EXPECT_EQ(worker->nodeBeginKey, 20);  // the begin is stored before the end is looked up
  EXPECT_EQ(worker->nodeEndKey, -1);
  EXPECT_FALSE(worker->isWorkActive);
  XWayPointWorker* lost = Worker(Graph({}));
  lost->SetWayPointWork(-1, -1, 1.0f, Mode::wayPointMoveOnce);
  EXPECT_EQ(lost->nodeBeginIndex, -1);
  lost->wayPointMeta = {};
  lost->SetWayPointWork(10, 30, 1.0f, Mode::wayPointMoveOnce);
  EXPECT_FALSE(lost->isWorkActive);
}

// A neighbour index outside the list is skipped with a warning naming the node's key.
TEST_F(WayPointTest, ALinkOutsideTheListIsSkippedWithAWarning) {
  engine::LogCapture log;
  XWayPointWorker* worker = Worker(Graph({N(10, 0, 0, {7, -1, 1}), N(20, 1, 0, {})}));
  worker->SetWayPointWork(10, 20, 1.0f, Mode::wayPointMoveOnce);
  world.Step(1.0);
  EXPECT_EQ(Keys(worker), "10 20 ");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "waypoint neighbour index out of range | node 10 -> 7"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "waypoint neighbour index out of range | node 10 -> -1"));
}

// A search under way is dropped when the worker is disabled, when its graph goes or changes,
// and when new work is set; the worker then searches afresh when it runs with a graph.
TEST_F(WayPointTest, ASearchUnderWayIsDroppedWhenItsGroundChanges) {
  struct Case {
    const char* name;
    std::function<void(XWayPointWorker*, XWayPointMeta*)> act;
    const char* keysAfter;  // the path once the worker has run on
  };
  const std::vector<XWayPointNode> chain = {N(0, 0, 0, {1}), N(1, 1, 0, {2}), N(2, 2, 0, {3}), N(3, 3, 0, {})};
  const Case cases[] = {
      {"disabled", [](XWayPointWorker* w, XWayPointMeta*) { w->set_enabled(false); }, ""},
      {"graph destroyed", [](XWayPointWorker*, XWayPointMeta* g) { engine::DestroyImmediate(g->gameObject()); },
       ""},
      {"nodes replaced", [](XWayPointWorker*, XWayPointMeta* g) { g->wayNodes.resize(3); }, ""},
      {"new work", [](XWayPointWorker* w, XWayPointMeta*) { w->SetWayPointWork(0, 2, 1, Mode::wayPointMoveOnce); },
       "0 1 2 "},
  };
  for (const Case& c : cases) {
    Reset();
    XWayPointMeta* graph = Graph(chain);
    XWayPointWorker* worker = Worker(graph);
    worker->runCountPerFrame = 1;
    worker->SetWayPointWork(0, 3, 1.0f, Mode::wayPointMoveOnce);
    world.StepFrames(2, 1.0);
    ASSERT_TRUE(worker->isPathFinding) << c.name;
    c.act(worker, graph);
    world.Step(1.0);
    if (*c.keysAfter == '\0') {
      EXPECT_FALSE(worker->isPathFinding) << c.name;  // left at the routine's next step
    }
    world.StepFrames(12, 1.0);
    EXPECT_EQ(Keys(worker), c.keysAfter) << c.name;
  }
  // Enabled again, a disabled worker searches its work anew.
  Reset();
  XWayPointWorker* worker = Worker(Graph(chain));
  worker->runCountPerFrame = 1;
  worker->SetWayPointWork(0, 3, 1.0f, Mode::wayPointMoveOnce);
  world.Step(1.0);
  worker->set_enabled(false);
  world.Step(1.0);
  worker->set_enabled(true);
  EXPECT_EQ(SearchFrames(worker), 7);
  EXPECT_EQ(Keys(worker), "0 1 2 3 ");
}

// Halving the speed 2 s into a leg of 4 at speed 1: the remaining 2 units take 8 - 2 = 6 s
// from where the worker stands.
TEST_F(WayPointTest, ASpeedChangeGoesOnFromWhereTheWorkerStands) {
  XWayPointWorker* worker = Worker(Graph(Abc()));
  worker->SetWayPointWork(10, 20, 1.0f, Mode::wayPointMoveOnce);
  world.StepFrames(4, 1.0);
  ASSERT_EQ(worker->transform()->position(), Vector3(2, 0, 0));
  worker->SetMoveSpeed(0.5f);
  EXPECT_FLOAT_EQ(worker->moveLeftTime, 6.0f);
  EXPECT_FLOAT_EQ(worker->moveTotalTime, 8.0f);
  EXPECT_EQ(worker->moveBeginPos, Vector3(2, 0, 0));
  world.StepFrames(3, 1.0);
  EXPECT_EQ(worker->transform()->position(), Vector3(3, 0, 0));
  world.StepFrames(3, 1.0);
  EXPECT_EQ(gTrace, "20 E ");
}

// At speed 0 a leg of no length ends at once (no 0/0 factor reaches the position) and the next
// leg, of length 4, never ends.
TEST_F(WayPointTest, AtSpeedZeroALegOfNoLengthEndsAndTheNextStandsStill) {
  XWayPointWorker* worker = Worker(Graph(Abc()));
  worker->SetWayPointWork(10, 30, 0.0f, Mode::wayPointMoveOnce);
  world.StepFrames(2, 1.0);
  EXPECT_EQ(gTrace, "20 ");
  EXPECT_EQ(worker->nodePathIndex, 1);
  world.StepFrames(10, 1.0);
  const Vector3 at = worker->transform()->position();
  EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z));
  EXPECT_EQ(at, Vector3::zero());
  EXPECT_EQ(worker->moveFactor, 0.0f);
  EXPECT_TRUE(worker->isMoving);
}

// Chains of falling length lead to X, the longer ones looking closer to the end, so X improves
// once per chain and each improvement queues its 20 far neighbours again: 160 entries wait at
// once in a graph of 60 nodes and 66 links. The end is reached only through G, whose one entry
// joins the queue after more than 140 others; none is dropped, and the search takes the last,
// shortest chain to G.
TEST_F(WayPointTest, ImprovementsBeyondTheNodeCountAreAllKept) {
  constexpr int kChains = 8, kFar = 20;
  constexpr float kEndX = 10000;
  std::vector<XWayPointNode> nodes;
  auto add = [&](float x, float z) {
    nodes.push_back(N(static_cast<int32_t>(nodes.size()), x, z, {}));
    return static_cast<int32_t>(nodes.size() - 1);
  };
  const int32_t s = add(0, 0);
  const int32_t x = add(kEndX - 50, 0);
  const int32_t g = add(5000, 0);
  const int32_t e = add(kEndX, 0);
  nodes[static_cast<size_t>(g)].nodeNeighbourIndexes = {e};
  for (int k = 0; k < kFar; ++k) {
    const int32_t far = add(kEndX - 50, 50000.0f + k);
    nodes[static_cast<size_t>(x)].nodeNeighbourIndexes.push_back(far);
  }
  int32_t lastChainEnd = -1;
  for (int j = 1; j <= kChains; ++j) {
    int32_t previous = s;
    for (int d = 0; d < kChains + 1 - j; ++d) {
      const int32_t n = add(kEndX - 100.0f * j, 0);
      nodes[static_cast<size_t>(previous)].nodeNeighbourIndexes.push_back(n);
      previous = n;
    }
    nodes[static_cast<size_t>(previous)].nodeNeighbourIndexes.push_back(x);
    lastChainEnd = previous;
  }
  nodes[static_cast<size_t>(lastChainEnd)].nodeNeighbourIndexes.push_back(g);
  ASSERT_EQ(nodes.size(), 60u);

  engine::LogCapture log;
  XWayPointWorker* worker = Worker(Graph(std::move(nodes)));
  worker->runCountPerFrame = 1000;
  worker->SetWayPointWork(s, e, 1.0f, Mode::wayPointMoveOnce);
  world.Step(1.0);
  EXPECT_FALSE(worker->isPathFinding);
  EXPECT_EQ(Keys(worker), std::to_string(s) + " " + std::to_string(lastChainEnd) + " " + std::to_string(g) + " " +
                              std::to_string(e) + " ");
  EXPECT_FLOAT_EQ(worker->nodePathDistance, 9200.0f + 4200.0f + 5000.0f);
  EXPECT_FALSE(log.Contains(engine::LogType::Warning, "can't find"));
}

}  // namespace
