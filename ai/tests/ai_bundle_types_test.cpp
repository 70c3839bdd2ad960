// AI components carried by object templates in bundles: their stored fields and links read by
// registered type, copied with the template, and a copied grid that initialises and answers.
#include <gtest/gtest.h>

#include "ai/RVOSimulator.h"
#include "ai/XAIComponentTypes.h"
#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "ai/XBehavTreeAgent.h"
#include "ai/XBehavTreeManager.h"
#include "ai/XBehavTreeMeta.h"
#include "ai/XMoveMeta.h"
#include "ai/XWayPointMeta.h"
#include "ai/XWayPointWorker.h"
#include "ai/tests/path_grid_fixture.h"
#include "engine/AssetBundle.h"
#include "engine/ComponentTypes.h"
#include "engine/Transform.h"
#include "engine/bundle/JetWriter.h"

namespace {

using engine::jet::WriteComponent;
using engine::jet::WriteObject;
using engine::jet::WriteValue;

// Writes object templates into bundles in memory, loads and instantiates them, and compares the
// result with the values written. Objects are named by their index in the written list, for
// parents and for links, and after copying a link must lead into the copy. Component types are
// registered before each test because the bundle stores them by name. Each copying test then runs
// the world, so that a path search, a crowd registration or a waypoint walk shows the copied
// components working together.
struct AIBundleTypes : pathgrid_test::PathGridWorld {
  void SetUp() override {
    PathGridWorld::SetUp();
    XAIComponentTypes::Register();
  }

  // Grid (meta and manager, a 3 x 3 grid with its centre blocked) > Walker (path agent and
  // behaviour-tree agent), and Brain (behaviour-tree manager).
  static std::vector<std::uint8_t> Bundle() {
    // With x outside and y inside, cell (x, y) lands at index (x - 1) * 3 + (y - 1): the blocked
    // centre (2, 2) is entry 4 and (3, 3) is entry 8, the indexes checked on the template and the
    // copy.
    std::vector<WriteValue> cells;
    for (int32_t x = 1; x <= 3; ++x)
      for (int32_t y = 1; y <= 3; ++y)
        cells.push_back(WriteValue::Record({{"cellX", WriteValue::Int(x)},
                                            {"cellY", WriteValue::Int(y)},
                                            {"cellCost", WriteValue::Float(x == 2 && y == 2 ? -1.0f : 0.0f)},
                                            {"cellLayer", WriteValue::Int(x == 2 && y == 2 ? 1 : 0)}}));
    // Parents and links are indexes into this list: 0 is Grid, 1 Walker, 2 Brain. A change of
    // order means changing each parent and each WriteValue::Object with it.
    std::vector<WriteObject> o(3);
    o[0].name = "Grid";
    // A link stores only an object, and the field's type picks the component on it: pathGridMeta
    // and Walker's pathGridMgr both hold Object(0), yet one reads as the meta and the other as the
    // manager.
    o[0].components = {
        WriteComponent{"Transform",
                       true,
                       {{"localPosition", WriteValue::Floats(engine::jet::ValueType::Vector3, {10, 0, 20})}}},
        WriteComponent{"XPathGridMeta",
                       true,
                       {{"gridRow", WriteValue::Int(3)},
                        {"gridCol", WriteValue::Int(3)},
                        {"cellSize", WriteValue::Float(2)},
                        {"cellMetas", WriteValue::Array(cells)}}},
        WriteComponent{"XPathGridManager",
                       true,
                       {{"pathGridMgrTag", WriteValue::String("bundled")},
                        {"pathGridMeta", WriteValue::Object(0)},
                        {"threadCount", WriteValue::Int(0)},
                        {"runtimeStep", WriteValue::Float(0.01f)},
                        {"stepCalcMax", WriteValue::Int(5)}}},
        WriteComponent{"XPathGridMaker", true, {}}};
    o[1].name = "Walker";
    o[1].parent = 0;
    // The cells are opposite corners, so the straight diagonal would cross the blocked centre.
    // btManager names object 2, which is listed after its holder, so links must also resolve
    // forwards.
    o[1].components = {WriteComponent{"XPathGridAgent",
                                      true,
                                      {{"pathGridMgr", WriteValue::Object(0)},
                                       {"cellBeginX", WriteValue::Int(1)},
                                       {"cellBeginY", WriteValue::Int(1)},
                                       {"cellEndX", WriteValue::Int(3)},
                                       {"cellEndY", WriteValue::Int(3)},
                                       {"cellPathIsMoveBack", WriteValue::Bool(true)}}},
                       WriteComponent{"XBehavTreeAgent",
                                      true,
                                      {{"btManager", WriteValue::Object(2)},
                                       {"btBundlePath", WriteValue::String("bt/walker")},
                                       {"btFileName", WriteValue::String("walker.json")},
                                       {"btStepTime", WriteValue::Float(0.5f)},
                                       {"btLogLevel", WriteValue::Int(32)}}}};
    o[2].name = "Brain";
    o[2].parent = 0;
    o[2].components = {
        WriteComponent{"XBehavTreeManager", true, {{"btPrintMgrLog", WriteValue::Bool(true)}}}};
    engine::jet::Writer w("map_grid.jet");
    w.AddTemplate("assets/res/map/grid.prefab", o);
    return w.Finish();
  }
};

// XPathGridTest and XAIMoveTest appear in none of the templates below, so only this check covers
// them. The name is printed to show which type is absent.
TEST_F(AIBundleTypes, EveryComponentIsRegistered) {
  for (const char* name : {"XPathGridMeta", "XPathGridManager", "XPathGridAgent", "XPathGridMaker",
                           "XPathGridTest", "XBehavTreeManager", "XBehavTreeAgent", "XAIMoveManager",
                           "XAIMoveAgent", "XAIMoveTest", "XWayPointMeta", "XWayPointWorker", "XMoveMeta"})
    EXPECT_TRUE(engine::ComponentTypes::Find(name)) << name;
}

TEST_F(AIBundleTypes, ATemplateGridIsCopiedWithItsFieldsAndLinksAndAnswers) {
  auto bundle = engine::AssetBundle::LoadFromMemory(Bundle());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("grid");
  ASSERT_TRUE(prefab);
  auto* authored = prefab->GetComponent<XPathGridMeta>();
  ASSERT_NE(authored, nullptr);
  EXPECT_EQ(authored->cellMetas.size(), 9u);
  // The bundle stores cellX and cellY but no key, so a matching cellKey shows that it was worked
  // out from the coordinates.
  EXPECT_EQ(authored->cellMetas[4].cellKey, XPathGridCellMeta::MakeCellKey(2, 2));
  EXPECT_EQ(authored->cellMetas[4].cellLayer, 1u);

  engine::GameObject* copy = engine::Instantiate(prefab.get());
  ASSERT_NE(copy, nullptr);
  auto* meta = copy->GetComponent<XPathGridMeta>();
  auto* manager = copy->GetComponent<XPathGridManager>();
  ASSERT_TRUE(meta && manager && copy->GetComponent<XPathGridMaker>());
  EXPECT_EQ(meta->gridRow, 3);
  EXPECT_EQ(meta->cellSize, 2.0f);
  EXPECT_EQ(meta->FindCellMetaIndex(3, 3), 8);  // the key map is built at creation
  EXPECT_EQ(manager->pathGridMgrTag, "bundled");
  EXPECT_EQ(manager->pathGridMeta.Get(), meta);  // into the copy
  EXPECT_EQ(manager->threadCount, 0);
  EXPECT_EQ(manager->stepCalcMax, 5);
  // No frame has been stepped since Instantiate, so the manager starts its initialisation as part
  // of being copied.
  EXPECT_TRUE(manager->isInitStarted);

  engine::GameObject* walker = copy->transform()->Find("Walker")->gameObject();
  auto* agent = walker->GetComponent<XPathGridAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->pathGridMgr.Get(), manager);
  EXPECT_TRUE(agent->cellPathIsMoveBack);
  agent->PathGridRequest(-1, -1, -1, -1);  // the stored cells
  // The answer may come frames after the request: pathResultRet is 0 until a result is stored, so
  // the points are read only once this wait succeeds.
  ASSERT_TRUE(StepUntil([&] { return agent->pathResultRet != 0; }));
  EXPECT_EQ(agent->pathResultRet, 2);
  ASSERT_TRUE(agent->pathResultPoints);
  // The path begins at the stored cell (1, 1): 10 + (1 - 1) * 2 + 2 / 2 = 11.
  EXPECT_EQ(agent->pathResultPoints->front().cellPosition.x, 11.0f);  // the copy's corner plus half a cell

  auto* brain = copy->transform()->Find("Brain")->gameObject()->GetComponent<XBehavTreeManager>();
  auto* thinker = walker->GetComponent<XBehavTreeAgent>();
  ASSERT_TRUE(brain && thinker);
  EXPECT_TRUE(brain->btPrintMgrLog);
  EXPECT_EQ(thinker->btManager.Get(), brain);
  EXPECT_EQ(thinker->btBundlePath, "bt/walker");
  EXPECT_EQ(thinker->btFileName, "walker.json");
  EXPECT_EQ(thinker->btStepTime, 0.5f);
  // The stored 32 reads back as LogRun. The bundle gives the level only to the agent, so finding
  // it in btAgentMeta too shows that the agent passes it on.
  EXPECT_EQ(thinker->GetBTLogLevel(), XBehavTreeLogLevel::LogRun);
  EXPECT_EQ(thinker->btAgentMeta->btLogLevel, XBehavTreeLogLevel::LogRun);
  // Agents take their id at their first frame, which has passed during the wait for the path; this
  // manager had no agent before, so the id is 1.
  EXPECT_EQ(thinker->btAgentId, 1);  // registered with the copied manager
}

TEST_F(AIBundleTypes, ATemplateCrowdIsCopiedWithItsSettingsAndItsAgentJoinsIt) {
  using engine::jet::ValueType;
  std::vector<WriteObject> o(2);
  o[0].name = "Crowd";
  // Records may be partial: rvo2DParam names two members and its nested agentParam one, and the
  // rest keep their defaults. The style is stored as _aiMgrStyle, with the underscore, though it
  // is read through aiMgrStyle().
  o[0].components = {WriteComponent{
      "XAIMoveManager",
      true,
      {{"aiMgrTag", WriteValue::String("bundled-crowd")},
       {"_aiMgrStyle", WriteValue::Int(3)},
       {"rvo2DParam", WriteValue::Record({{"stepRunCount", WriteValue::Int(0)},
                                          {"agentParam", WriteValue::Record({{"radius", WriteValue::Float(2)}})}})},
       {"flockReynoldParam", WriteValue::Record({{"updateStepCount", WriteValue::Int(4)}})},
       {"aiMoveObstacles", WriteValue::Array({WriteValue::Record({{"obstacleTag", WriteValue::String("wall")},
                                                                  {"obstacleBounding", WriteValue::Bool(true)},
                                                                  {"obstacleWorking", WriteValue::Bool(true)}})})}}}};
  o[1].name = "Walker";
  o[1].parent = 0;
  // Enums are stored as numbers and checked by name further down: moveTo 1 is TargetPosition,
  // colliderLayer 4 is Layer2 and moveStyle 1 is Seek.
  o[1].components = {WriteComponent{
      "XAIMoveAgent",
      true,
      {{"moveManager", WriteValue::Object(0)},
       {"moveTo", WriteValue::Int(1)},
       {"movePos", WriteValue::Floats(ValueType::Vector3, {5, 0, 0})},
       {"rvo2DAgentParam", WriteValue::Record({{"maxSpeed", WriteValue::Float(3)}, {"colliderLayer", WriteValue::Int(4)}})},
       {"flockReynoldAgentParam", WriteValue::Record({{"moveStyle", WriteValue::Int(1)}})}}}};
  engine::jet::Writer w("crowd.jet");
  w.AddTemplate("assets/res/map/crowd.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("crowd");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* crowd = copy->GetComponent<XAIMoveManager>();
  ASSERT_NE(crowd, nullptr);
  EXPECT_EQ(crowd->aiMgrTag, "bundled-crowd");
  EXPECT_EQ(crowd->aiMgrStyle(), XAIStyle::RVO2D);
  EXPECT_EQ(crowd->rvo2DParam.stepRunCount, 0);
  EXPECT_EQ(crowd->rvo2DParam.agentParam.radius, 2.0f);
  EXPECT_EQ(crowd->rvo2DParam.runtimeStep, 0.033f);  // not stored: the default
  EXPECT_EQ(crowd->flockReynoldParam.updateStepCount, 4);
  ASSERT_EQ(crowd->aiMoveObstacles.size(), 1u);
  EXPECT_EQ(crowd->aiMoveObstacles[0].obstacleTag, "wall");
  EXPECT_TRUE(crowd->aiMoveObstacles[0].obstacleBounding);

  auto* walker = copy->transform()->Find("Walker")->gameObject()->GetComponent<XAIMoveAgent>();
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(walker->moveManager.Get(), crowd);
  EXPECT_EQ(walker->moveTo, XAIMoveTo::TargetPosition);
  EXPECT_EQ(walker->movePos, engine::Vector3(5, 0, 0));
  EXPECT_EQ(walker->rvo2DAgentParam.colliderLayer, XAIStyleRVO2DLayer::Layer2);
  EXPECT_EQ(walker->flockReynoldAgentParam.moveStyle, XAIStyleFlockReynold::Seek);
  // The agent joins its crowd while the world runs, so a frame must pass before its registration
  // and id are looked at.
  world.Step(0.02);
  EXPECT_TRUE(walker->IsAIAgentRegisted());
  ASSERT_GT(walker->moveAgentId, 0);
  // The simulator is found by the manager's tag, so the stored aiMgrTag is also its key. The speed
  // 3 comes from the agent's rvo2DAgentParam and must have reached the simulator's own agent.
  EXPECT_EQ(RVO::Simulator::FindInstance("bundled-crowd")->FindAgent(walker->moveAgentId)->maxSpeed_, 3.0f);
  engine::DestroyImmediate(copy);
}

// A template graph with its worker and a mover: the nodes, offset, link, budget, mode and speeds
// come with the copy, the key map is built, and the worker walks the copied graph.
TEST_F(AIBundleTypes, ATemplateWaypointGraphIsCopiedAndWalked) {
  using engine::jet::ValueType;
  // Links are indexes into wayNodes, not node keys: key 3 sits at index 0 and links to 1, key 8
  // sits at index 1 and links to 0. As no key equals an index, a mix-up would show.
  auto node = [](int32_t key, float x, std::vector<WriteValue> links) {
    return WriteValue::Record({{"nodeKey", WriteValue::Int(key)},
                               {"nodePosition", WriteValue::Floats(ValueType::Vector3, {x, 0, 0})},
                               {"nodeNeighbourIndexes", WriteValue::Array(std::move(links))}});
  };
  std::vector<WriteObject> o(2);
  o[0].name = "Ways";
  // The offset shifts each node: key 3 stands at (0, 0, 5) and key 8 at (2, 0, 5), a leg of 2
  // units.
  o[0].components = {WriteComponent{
      "XWayPointMeta",
      true,
      {{"wayNodePosOffset", WriteValue::Floats(ValueType::Vector3, {0, 0, 5})},
       {"wayNodes", WriteValue::Array({node(3, 0, {WriteValue::Int(1)}), node(8, 2, {WriteValue::Int(0)})})}}}};
  o[1].name = "Walker";
  o[1].parent = 0;
  o[1].components = {WriteComponent{"XWayPointWorker",
                                    true,
                                    {{"wayPointMeta", WriteValue::Object(0)},
                                     {"runCountPerFrame", WriteValue::Int(4)},
                                     {"moveMode", WriteValue::Int(1)},
                                     {"moveSpeed", WriteValue::Float(2)}}},
                     WriteComponent{"XMoveMeta", true, {{"moveSpeed", WriteValue::Float(3)}}}};
  engine::jet::Writer w("ways.jet");
  w.AddTemplate("assets/res/map/ways.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("ways");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* graph = copy->GetComponent<XWayPointMeta>();
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->Count(), 2);
  EXPECT_EQ(graph->wayNodes[1].nodeNeighbourIndexes, std::vector<int32_t>{0});
  EXPECT_EQ(graph->FindWayNodeIndex(8), 1);
  engine::GameObject* walker = copy->transform()->Find("Walker")->gameObject();
  auto* worker = walker->GetComponent<XWayPointWorker>();
  auto* mover = walker->GetComponent<XMoveMeta>();
  ASSERT_TRUE(worker && mover);
  EXPECT_EQ(worker->wayPointMeta.Get(), graph);
  EXPECT_EQ(worker->runCountPerFrame, 4);
  EXPECT_EQ(worker->moveMode, XWayPointMoveMode::wayPointMovePingPong);
  EXPECT_EQ(worker->GetMoveSpeed(), 2.0f);
  EXPECT_EQ(mover->GetMoveSpeed(), 3.0f);
  walker->transform()->set_position(engine::Vector3(0, 0, 5));  // on the begin node
  // Begin and end are given by key, not by index. Speed and mode are passed with the call, and
  // this mode differs from the stored ping-pong.
  worker->SetWayPointWork(3, 8, 2.0f, XWayPointMoveMode::wayPointMoveOnce);
  world.StepFrames(3, 0.5);  // the search, the leg to the begin node, half the leg to the end
  // At speed 2 a frame of 0.5 s covers 2 * 0.5 = 1 of the 2 units, so x is 1. The mover's speed of
  // 3 would give 1.5, and a lost offset would pull z away from 5.
  EXPECT_EQ(walker->transform()->position(), engine::Vector3(1, 0, 5));
  engine::DestroyImmediate(copy);
}

}  // namespace
