// Behaviour-tree agents and their manager in a running world: ids, the step timer, the tree
// pool across agents, a disabled or destroyed manager, and scripts that pull the agent or its
// tree away in the middle of a step.
#include <gtest/gtest.h>

#include "ai/XBehavTreeAgent.h"
#include "ai/XBehavTreeConfig.h"
#include "ai/XBehavTreeManager.h"
#include "ai/XBehavTreeTask.h"
#include "ai/tests/bt_fixture.h"
#include "engine/GameObject.h"

namespace {

using bt_test::Config;
using bt_test::Node;

struct BehavTreeAgents : bt_test::BehavTreeWorld {
  void SetUp() override {
    // Each step evaluates the selector's condition "step" once.
    WriteAsset("steps.json", Config("steps", {1},
                                    {Node(1, "XBTSelector", {}, {2}, {3}), Node(2, "XBTTaskLuaRet", {"work"}),
                                     Node(3, "XBTIsLuaOk", {"step"})}));
    Answer("step", "true");
    Answer("work", "1");
    manager = engine::GameObject::Create("bt")->AddComponent<XBehavTreeManager>();
  }
  // An agent on the steps tree, registered at its first frame.
  XBehavTreeAgent* MakeAgent(const std::string& name = "agent") {
    auto* agent = engine::GameObject::Create(name)->AddComponent<XBehavTreeAgent>();
    agent->btManager = engine::Ref<XBehavTreeManager>(manager);
    agent->btBundlePath = "bt/steps";
    agent->btFileName = "steps.json";
    agent->btAgentMeta->InitBTLuaTable(Table("agent"));
    return agent;
  }
  // Steps counted by the tree's "step" condition since the last look.
  int Steps() {
    int n = 0;
    for (const std::string& call : bt_test::Split(Calls())) n += call == "step";
    return n;
  }

  XBehavTreeManager* manager = nullptr;
};

TEST_F(BehavTreeAgents, IdsStartAgainAtOneWhenTheTableEmpties) {
  XBehavTreeAgent* a = MakeAgent("a");
  XBehavTreeAgent* b = MakeAgent("b");
  world.Step(0.02);
  EXPECT_EQ(a->btAgentId, 1);
  EXPECT_EQ(b->btAgentId, 2);
  EXPECT_EQ(a->btAgentMeta->btMetaId, 1);
  a->BTAgentRemove();
  XBehavTreeAgent* c = MakeAgent("c");
  world.Step(0.02);
  EXPECT_EQ(c->btAgentId, 3);  // not the freed id
  b->BTAgentRemove();
  c->BTAgentDestroy();
  EXPECT_EQ(manager->btAgentMaxId, 0);
  XBehavTreeAgent* d = MakeAgent("d");
  world.Step(0.02);
  EXPECT_EQ(d->btAgentId, 1);

  // A second insert gives a further id and the table keeps the earlier entry too.
  d->BTAgentInsert();
  EXPECT_EQ(d->btAgentId, 2);
  EXPECT_EQ(manager->btAgentDict.size(), 2u);
  EXPECT_EQ(manager->btAgentDict.at(1).Get(), d);
  engine::DestroyImmediate(d->gameObject());
  EXPECT_EQ(manager->btAgentDict.size(), 1u);
  EXPECT_FALSE(manager->btAgentDict.at(1));  // a dead entry, not a dangling one
}

TEST_F(BehavTreeAgents, TheStepTimerGathersFrameTime) {
  XBehavTreeAgent* agent = MakeAgent();
  agent->btStepTime = 0.5f;
  world.Step(0.25);  // registers; gathers 0.25
  world.Step(0.25);  // gathers 0.5
  EXPECT_EQ(Steps(), 0);
  world.Step(0.25);  // 0.5 is not above 0.5: steps, and this frame's time is not gathered
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(agent->btStepPassTime, 0.0f);
  world.StepFrames(3, 0.25);
  EXPECT_EQ(Steps(), 1);

  for (float every : {0.0f, -1.0f}) {
    agent->btStepTime = every;
    world.StepFrames(3, 0.25);
    EXPECT_EQ(Steps(), 3) << every;
  }

  // A disabled manager: time is still gathered, nothing steps.
  agent->btStepTime = 0.5f;
  manager->set_enabled(false);
  world.StepFrames(5, 0.25);  // a step falls in the third frame and does nothing
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(agent->btStepPassTime, 0.5f);
  manager->set_enabled(true);
  world.Step(0.25);
  EXPECT_EQ(Steps(), 1);
}

TEST_F(BehavTreeAgents, ARemovedAgentKeepsNoMetaAndNeverSteps) {
  XBehavTreeAgent* agent = MakeAgent();
  world.Step(0.02);
  EXPECT_EQ(Steps(), 1);  // registered at its start, stepped in the same frame's update
  agent->BTAgentRemove();
  EXPECT_FALSE(agent->btAgentMeta);
  EXPECT_FALSE(agent->IsBTAgentRegisted());
  agent->BTAgentInsert();
  EXPECT_TRUE(agent->IsBTAgentRegisted());
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Steps(), 0);

  // Without a meta the log level stays as it was; with one, both take it.
  agent->SetBTLogLevel(XBehavTreeLogLevel::LogAll);
  EXPECT_EQ(agent->GetBTLogLevel(), XBehavTreeLogLevel::LogNone);
  agent->btAgentMeta = std::make_shared<XBehavTreeMeta>();
  agent->SetBTLogLevel(XBehavTreeLogLevel::LogRun);
  EXPECT_EQ(agent->GetBTLogLevel(), XBehavTreeLogLevel::LogRun);
  EXPECT_EQ(agent->btAgentMeta->btLogLevel, XBehavTreeLogLevel::LogRun);

  // A new meta and a new insert: stepping again.
  agent->btAgentMeta->InitBTLuaTable(Table("agent"));
  agent->BTAgentInsert();
  world.Step(0.02);
  EXPECT_EQ(Steps(), 1);

  XBehavTreeAgent* orphan = engine::GameObject::Create("orphan")->AddComponent<XBehavTreeAgent>();
  world.Step(0.02);
  EXPECT_FALSE(orphan->IsBTAgentRegisted());  // no manager: never registers
}

// 1,000 agents on one configuration: its asset is loaded and parsed once; trees keep their state
// in the pool and go to the next agent of the same bundle path.
TEST_F(BehavTreeAgents, OneConfigurationServesEveryAgentAndPooledTreesKeepTheirState) {
  std::vector<XBehavTreeAgent*> agents;
  for (int i = 0; i < 1000; ++i) agents.push_back(MakeAgent());
  world.Step(0.02);
  EXPECT_EQ(manager->GetBTTreeConfig()->assetLoadCount, 1);
  EXPECT_EQ(manager->btAgentDict.size(), 1000u);
  EXPECT_EQ(Steps(), 1000);

  XBehavTreeAgent* first = agents.front();
  std::shared_ptr<XBehavTree> tree = first->btAgentMeta->btTreeClass;
  auto* task = dynamic_cast<XBehavTreeTask*>(tree->FindBehavTreeNode(2));
  EXPECT_TRUE(task->isNodeEnter);
  engine::DestroyImmediate(first->gameObject());
  XBehavTreeAgent* next = MakeAgent("next");
  world.Step(0.02);
  EXPECT_EQ(next->btAgentMeta->btTreeClass, tree);
  EXPECT_TRUE(task->isNodeEnter);  // handed over as it was
  EXPECT_EQ(manager->GetBTTreeConfig()->assetLoadCount, 1);
}

TEST_F(BehavTreeAgents, ADestroyedManagerLeavesItsAgentsIdle) {
  XBehavTreeAgent* agent = MakeAgent();
  world.Step(0.02);
  Calls();
  std::shared_ptr<XBehavTree> tree = agent->btAgentMeta->btTreeClass;
  engine::DestroyImmediate(manager->gameObject());
  EXPECT_EQ(agent->btAgentId, 1);
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Steps(), 0);
  agent->BTAgentRemove();  // no manager: the tree is destroyed rather than pooled
  EXPECT_TRUE(tree->IsDestroyed());
}

TEST_F(BehavTreeAgents, AFailedLoadLeavesTheAgentRegisteredAndIdle) {
  engine::LogCapture log;
  XBehavTreeAgent* agent = MakeAgent();
  agent->btBundlePath = "bt/missing";
  agent->btFileName = "missing.json";
  world.Step(0.02);
  EXPECT_TRUE(agent->IsBTAgentRegisted());
  EXPECT_FALSE(agent->btAgentMeta->btTreeClass);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "LoadBehavTreeConfig assetText nil | bt/missing"));
  world.StepFrames(2, 0.02);
  EXPECT_EQ(Steps(), 0);
}

// A node's script call destroys the tree the step is walking and the agent itself (its meta, the
// Lua table whose function is running): the step finishes on what it holds. A script error is
// logged at the frame's boundary and later frames go on.
XBehavTreeAgent* gVictim = nullptr;
int Pull(lua_State* L) {
  (void)L;
  gVictim->btAgentMeta->DestroyBTTreeClass();
  engine::DestroyImmediate(gVictim->gameObject());
  return 0;
}

TEST_F(BehavTreeAgents, ScriptsPullingTheTreeAwayMidStep) {
  XBehavTreeAgent* agent = MakeAgent();
  XBehavTreeAgent* bystander = MakeAgent("bystander");
  world.Step(0.02);
  world.Step(0.02);  // both tasks entered
  std::shared_ptr<XBehavTree> tree = agent->btAgentMeta->btTreeClass;
  std::weak_ptr<XBehavTreeMeta> meta = agent->btAgentMeta;
  gVictim = agent;
  lua_pushcfunction(state.L(), &Pull);
  lua_setglobal(state.L(), "pull");
  Calls();
  Answer("work", "function() if not pulled then pulled = true pull() end return 2 end");
  world.Step(0.02);
  EXPECT_TRUE(tree->IsDestroyed());
  EXPECT_TRUE(meta.expired());
  EXPECT_EQ(manager->btAgentDict.size(), 1u);
  EXPECT_EQ(Calls(), "step work step work");  // the bystander's step ran too
  world.Step(0.02);
  EXPECT_EQ(Calls(), "step");

  engine::LogCapture log;
  Answer("work", "function() error('task broke') end");
  world.Step(0.02);  // the bystander's task errs
  EXPECT_TRUE(log.Contains("task broke"));
  Calls();
  Answer("work", "2");
  world.Step(0.02);
  EXPECT_EQ(Steps(), 1);
  EXPECT_TRUE(bystander->IsBTAgentRegisted());
}

}  // namespace
