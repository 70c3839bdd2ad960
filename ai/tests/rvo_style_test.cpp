// The avoidance style in a running world: the three stepping modes and the distance they cover,
// arrival, freezing, facing, parameter clamping, removal, obstacles from colliders and way
// curves, a symmetric pair that only passes thanks to the random push, and the crowd going away
// while its worker steps.

#include "ai/tests/crowd_fixture.h"

#include <atomic>
#include <cmath>

#include "engine/Collider.h"
#include "engine/Object.h"

namespace {

using crowd_test::CrowdWorld;

// Run count 0 steps once a frame, a positive run count with thread count 0 steps from a timed
// routine, and thread count 1 hands the steps to a worker. The tag is the key under which
// Simulator, SimPos and SimPref find the crowd's simulation, so a test has to pass them the same
// one.
struct RvoStyleTest : CrowdWorld {
  XAIMoveManager* Crowd(const std::string& tag, int32_t runCount, int32_t threadCount, float moveStep = 1.0f,
                        float runtimeStep = 0.033f) {
    return MakeCrowd(XAIStyle::RVO2D, tag, [&](XAIMoveManager& m) {
      m.rvo2DParam.stepRunCount = runCount;
      m.rvo2DParam.stepThreadCount = threadCount;
      m.rvo2DParam.moveStep = moveStep;
      m.rvo2DParam.runtimeStep = runtimeStep;
    });
  }
};

// Signed area of a polygon: positive for counter-clockwise vertices.
float SignedArea(const std::vector<RVO::Vector2>& v) {
  float area = 0;
  // The cross products of neighbouring vertices add up to twice the area, and the modulo closes
  // the polygon from the last vertex to the first. An empty list skips the loop and gives 0.
  for (size_t i = 0; i < v.size(); ++i) area += RVO::RVOMath::det(v[i], v[(i + 1) % v.size()]);
  return area / 2;
}

TEST_F(RvoStyleTest, PerFrameAndTimedStepsCoverTheirDistancePerSecond) {
  struct Case {
    const char* tag;
    int32_t runCount;
    float moveStep;
    float perSecond;  // at 60 frames a second, speed 1
  };
  // Frame stepping advances by runtimeStep x moveStep whatever the frame's real length, so 60
  // frames give 60 x 0.033 = 1.98 units. Timed stepping follows the clock and gives moveStep units
  // in the same second.
  for (const Case& c : {Case{"frames", 0, 1.0f, 60 * 0.033f}, Case{"frames2", 0, 2.0f, 60 * 2 * 0.033f},
                        Case{"timed", 30, 1.0f, 1.0f}, Case{"timed2", 30, 2.0f, 2.0f}}) {
    XAIMoveManager* crowd = Crowd(c.tag, c.runCount, 0, c.moveStep);
    XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {100, 0, 0});
    ASSERT_GT(a->moveAgentId, 0);
    world.StepFrames(60, 1.0 / 60);
    // Read from the simulation, because the object's transform trails it by a frame.
    const float travelled = SimPos(c.tag, a->moveAgentId).x();
    // At thirty steps a second, one timed step covers about 0.033 x moveStep. The tolerance admits
    // one step more or less at the edges of the second, but not two.
    EXPECT_NEAR(travelled, c.perSecond, c.runCount > 0 ? 0.05f * c.moveStep : 1e-3f) << c.tag;
    EXPECT_EQ(static_cast<XAIStyleRVO2DMgr*>(crowd->GetCurAIStyle())->IsStepRoutineRunning(), c.runCount > 0);
    // The object shows the position simulated up to the previous frame.
    EXPECT_GT(a->transform()->position().x, 0.0f);
    // The crowd goes before the next case, so that one crowd at a time steps in this world.
    engine::DestroyImmediate(crowd->gameObject());
  }
}

TEST_F(RvoStyleTest, TheWorkerStepsOnItsOwnClockAndPausesWithTheApplication) {
  XAIMoveManager* crowd = Crowd("worker", 30, 1, 1.0f, 0.01f);
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {100, 0, 0});
  auto sim = Simulator("worker");
  // More than ten steps of 0.01. The worker runs in real time, so the test polls for progress
  // instead of counting frames.
  ASSERT_TRUE(StepUntil([&] { return sim->getGlobalTime() > 0.1f; }));
  EXPECT_FALSE(static_cast<XAIStyleRVO2DMgr*>(crowd->GetCurAIStyle())->IsStepRoutineRunning());

  crowd->OnZelmoraPause(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a step under way finishes
  const float paused = sim->getGlobalTime();
  // Every step moved the agent by speed x step time: the distance is the simulated time.
  EXPECT_NEAR(SimPos("worker", a->moveAgentId).x(), paused, 1e-3f);
  // Frames alone must not advance a paused crowd. The sleep that follows is longer than the 33 ms
  // between steps at thirty a second, so a worker still running would show up in the exact
  // comparison.
  world.StepFrames(3, 0.02);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(sim->getGlobalTime(), paused);

  crowd->OnZelmoraPause(false);
  ASSERT_TRUE(StepUntil([&] { return sim->getGlobalTime() > paused + 0.05f; }));
}

TEST_F(RvoStyleTest, ArrivalAndFreezingStopTheAgentWithItsStopMass) {
  XAIMoveManager* crowd = Crowd("arrive", 0, 0);
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {0.6f, 0, 0});
  auto sim = Simulator("arrive");
  world.Step(0.02);
  // 0.6 from the target, outside the stop radius: a preferred velocity of about that length.
  EXPECT_NEAR(SimPref("arrive", a->moveAgentId).x(), 0.6f, 1e-3f);
  // A moving agent has collider mass 0; the stop mass of 2 appears once it stands still, whether
  // by arrival or by freezing.
  EXPECT_EQ(sim->FindAgent(a->moveAgentId)->colliderMass, 0.0f);

  // The agent has covered at most about 0.6 x 0.033 = 0.02 so far, so the new target is within
  // 0.05 of it and inside the stop radius.
  a->movePos = {0.05f, 0, 0};
  world.Step(0.02);
  EXPECT_EQ(SimPref("arrive", a->moveAgentId), RVO::Vector2(0, 0));
  EXPECT_EQ(sim->FindAgent(a->moveAgentId)->colliderMass, 2.0f);

  // The target is moved far away first, so that the zero velocity below can come from the freeze
  // and not from arrival.
  a->movePos = {50, 0, 0};
  a->AIAgentFreeze(true);
  EXPECT_TRUE(a->rvo2DAgentParam.freeze);
  world.Step(0.02);
  EXPECT_EQ(SimPref("arrive", a->moveAgentId), RVO::Vector2(0, 0));
  EXPECT_EQ(sim->FindAgent(a->moveAgentId)->colliderMass, 2.0f);
  a->AIAgentStartMove(50, 0, 0);  // unfreezes
  world.Step(0.02);
  // At 50 units the preferred velocity is capped at length 1, while the target 0.6 away gave its
  // plain offset.
  EXPECT_NEAR(SimPref("arrive", a->moveAgentId).x(), 1.0f, 1e-3f);
}

TEST_F(RvoStyleTest, AgentsFaceTheirPreferredVelocityOnlyOffTheAxes) {
  XAIMoveManager* crowd = Crowd("facing", 0, 0);
  XAIMoveAgent* straight = MakeAgent(crowd, 0, 0, {30, 0, 0}, [](XAIMoveAgent& a) { a.rvo2DAgentParam.stopRadius = 0; });
  // The offset is 0.5 on both x and z, so the heading is 45 degrees and both parts of the forward
  // vector come to 1 / sqrt 2 = 0.7071.
  XAIMoveAgent* diagonal = MakeAgent(crowd, 0, 10, {0.5f, 0, 10.5f}, [](XAIMoveAgent& a) { a.rvo2DAgentParam.stopRadius = 0; });
  world.StepFrames(2, 0.02);
  // The agent travels along +x yet keeps its initial forward: a preferred velocity with a zero
  // component does not turn it.
  EXPECT_EQ(straight->transform()->forward(), engine::Vector3(0, 0, 1));
  const engine::Vector3 f = diagonal->transform()->forward();
  EXPECT_NEAR(f.x, 0.7071f, 1e-3f);
  EXPECT_NEAR(f.y, 0.0f, 1e-6f);
  EXPECT_NEAR(f.z, 0.7071f, 1e-3f);
  // The height is the object's own.
  diagonal->transform()->set_position({diagonal->transform()->position().x, 3, diagonal->transform()->position().z});
  world.Step(0.02);
  EXPECT_EQ(diagonal->transform()->position().y, 3.0f);
}

TEST_F(RvoStyleTest, ParametersAreClampedAndRemovalIsSeenAtOnce) {
  XAIMoveManager* crowd = Crowd("params", 0, 0);
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {5, 0, 0}, [](XAIMoveAgent& agent) {
    agent.rvo2DAgentParam.radius = 0;
    agent.rvo2DAgentParam.maxSpeed = -3;
    agent.rvo2DAgentParam.maxNeighbors = 0;
  });
  auto sim = Simulator("params");
  // Kept aside because stopping the agent resets its moveAgentId to -1.
  const int32_t id = a->moveAgentId;
  // Radius 0 and speed -3 are both raised to the floor of 0.01, whereas a neighbour count of 0 is
  // accepted as it is.
  EXPECT_EQ(sim->FindAgent(id)->radius_, 0.01f);
  EXPECT_EQ(sim->FindAgent(id)->maxSpeed_, 0.01f);
  EXPECT_EQ(sim->FindAgent(id)->maxNeighbors_, 0);

  // A changed parameter reaches the simulator through the modify call.
  a->rvo2DAgentParam.radius = 2;
  a->AIAgentModifyParam();
  EXPECT_EQ(sim->FindAgent(id)->radius_, 2.0f);

  a->AIAgentStopMove();
  EXPECT_EQ(a->moveAgentId, -1);
  // The id stops resolving at once although the agent still occupies its slot, so getNumAgents is
  // no count of live agents between a removal and the next step.
  EXPECT_FALSE(sim->containAgentId(id));
  EXPECT_EQ(sim->getNumAgents(), 1);  // until the next step
}

TEST_F(RvoStyleTest, AStyleSwitchedOnLaterIsNotAwakeAndATaglessCrowdIsRefused) {
  XAIMoveManager* late = MakeCrowd(XAIStyle::Empty, "late");
  late->set_aiMgrStyle(XAIStyle::RVO2D);
  XAIMoveAgent* a = MakeAgent(late, 0, 0, {5, 0, 0});
  EXPECT_EQ(a->moveAgentId, -1);
  // Registration with the manager and insertion into the simulator are separate: the first
  // succeeds here while the id stays -1.
  EXPECT_TRUE(a->IsAIAgentRegisted());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "InsertRVOByAgent agentId wrong | -1 | late"));

  XAIMoveManager* tagless = MakeCrowd(XAIStyle::RVO2D, "");
  MakeAgent(tagless, 0, 0, {5, 0, 0});
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XAIMoveManager Lost aiMgrTag"));
}

// A stand-in for a way curve: its first way's stored node positions.
class FakeWay : public engine::Behaviour {
 public:
  std::vector<engine::Vector3> nodes;
};

TEST_F(RvoStyleTest, ObstaclesComeFromBoxTopsAndWayNodes) {
  // An empty optional means the behaviour is not a way this reader knows, which differs from a way
  // whose node list is empty.
  XAIMoveObstacle::SetWayNodesReader([](const engine::Behaviour& way) -> std::optional<std::vector<engine::Vector3>> {
    if (const auto* fake = dynamic_cast<const FakeWay*>(&way)) return fake->nodes;
    return std::nullopt;
  });
  engine::GameObject* boxObject = engine::GameObject::Create("box");
  boxObject->transform()->set_position({10, 0, 0});
  auto* box = boxObject->AddComponent<engine::BoxCollider>();
  // Centred on x = 10 with a 2 x 2 top, the box has corners at x 9 and 11 and z -1 and 1, hence an
  // area of 4 on either side of zero below.
  box->set_size({2, 1, 2});
  engine::GameObject* wayObject = engine::GameObject::Create("way");
  auto* way = wayObject->AddComponent<FakeWay>();
  way->nodes = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
  auto* single = engine::GameObject::Create("single")->AddComponent<FakeWay>();
  single->nodes = {{1, 0, 1}};

  auto record = [](const char* tag, engine::BoxCollider* c, engine::Behaviour* w, bool bounding) {
    XAIMoveObstacle o;
    o.obstacleTag = tag;
    o.obstacleCollider = engine::Ref<engine::BoxCollider>(c);
    o.obstacleMeta = engine::Ref<engine::Behaviour>(w);
    o.obstacleBounding = bounding;
    o.obstacleWorking = true;
    return o;
  };
  XAIMoveManager* crowd = MakeCrowd(XAIStyle::RVO2D, "walls", [&](XAIMoveManager& m) {
    // The infos come out in the order of these records, which the indices below rely on.
    m.aiMoveObstacles = {record("out", box, nullptr, false),   record("in", box, nullptr, true),
                         record("way", nullptr, way, false),   record("wayIn", nullptr, way, true),
                         record("one", box, single, false),    record("", box, nullptr, false)};
  });
  (void)crowd;
  const std::vector<RVO::ObstacleInfo> infos = Simulator("walls")->getObstacleInfoList();
  ASSERT_EQ(infos.size(), 5u);  // the record without a tag is not valid
  EXPECT_EQ(infos[0].polygonVerts.size(), 4u);
  EXPECT_GT(SignedArea(infos[0].polygonVerts), 3.9f);  // counter-clockwise: keeps agents out
  EXPECT_LT(SignedArea(infos[1].polygonVerts), -3.9f);
  for (const RVO::Vector2& v : infos[0].polygonVerts) {
    EXPECT_NEAR(std::fabs(v.x() - 10), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(v.y()), 1.0f, 1e-5f);
  }
  // The stored nodes run counter-clockwise with a signed area of 8. The bounding record keeps that
  // order and the other one is turned round, so the flag acts on the winding the opposite way from
  // the boxes above.
  EXPECT_EQ(infos[2].polygonVerts, (std::vector<RVO::Vector2>{{4, 4}, {4, 0}, {0, 0}}));  // reversed
  EXPECT_EQ(infos[3].polygonVerts, (std::vector<RVO::Vector2>{{0, 0}, {4, 0}, {4, 4}}));
  EXPECT_TRUE(infos[4].polygonVerts.empty());  // one node: nothing, and the box is not consulted
  EXPECT_TRUE(infos[3].obstacleBounding);
  // The reader is set through a static function and would otherwise outlast this test.
  XAIMoveObstacle::SetWayNodesReader(nullptr);
}

TEST_F(RvoStyleTest, AHeadOnPairPassesThanksToTheRandomPush) {
  XAIMoveManager* crowd = Crowd("pair", 0, 0, 1.0f, 0.1f);
  XAIMoveAgent* a = MakeAgent(crowd, -5, 0, {5, 0, 0});
  XAIMoveAgent* b = MakeAgent(crowd, 5, 0, {-5, 0, 0});
  float closest = 10;
  // The condition also records the smallest distance as a side effect, so it has to measure before
  // it tests for arrival.
  ASSERT_TRUE(StepUntil([&] {
    const float d = engine::Vector3::Distance(a->transform()->position(), b->transform()->position());
    closest = std::min(closest, d);
    return engine::Vector3::Distance(a->transform()->position(), {5, 0, 0}) < 0.5f &&
           engine::Vector3::Distance(b->transform()->position(), {-5, 0, 0}) < 0.5f;
  }, 0.02));
  // The centres may come no nearer than 1.9, which leaves five percent for overlap during the
  // pass.
  EXPECT_GT(closest, 2.0f * 0.95f);
}

TEST_F(RvoStyleTest, DestroyingTheCrowdWhileItsWorkerStepsJoinsTheWorkerFirst) {
  // Atomic because the probe counts on the worker's thread while the test reads here. The probe
  // holds a reference to it, so the worker has to end before this function returns.
  std::atomic<int> steps{0};
  XAIMoveThread::SetStepProbe([&](const std::string&) {
    ++steps;
    // Stretches a step to at least 20 ms, which makes it likely that the destruction below lands
    // inside one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  XAIMoveManager* crowd = Crowd("mid", 30, 1, 1.0f, 0.001f);
  MakeAgent(crowd, 0, 0, {5, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return steps.load() > 0; }));
  engine::DestroyImmediate(crowd->gameObject());  // most likely inside a step
  // Read after the destruction has returned: with the worker joined, no later step can raise the
  // count.
  const int after = steps.load();
  EXPECT_EQ(Simulator("mid"), nullptr);
  EXPECT_TRUE(log.Contains("[thread] XAIMoveThread-"));
  EXPECT_TRUE(log.Contains(" exit"));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(steps.load(), after);
  world.StepFrames(2, 0.02);  // the exit event finds its owner gone
}

}  // namespace
