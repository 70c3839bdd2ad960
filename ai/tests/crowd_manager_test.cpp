// The crowd manager and its agents: registration order, removal, the style property, styles
// without an object, targets that go away and a manager destroyed before its agents.

#include "ai/tests/crowd_fixture.h"

#include "engine/Object.h"

namespace {

using crowd_test::CrowdWorld;

struct CrowdManagerTest : CrowdWorld {};

TEST_F(CrowdManagerTest, RemovalKeepsIndicesEqualToListPositions) {
  XAIMoveManager* crowd = MakeCrowd(XAIStyle::Empty, "lists");
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {});
  XAIMoveAgent* b = MakeAgent(crowd, 1, 0, {});
  XAIMoveAgent* c = MakeAgent(crowd, 2, 0, {});
  ASSERT_EQ(crowd->moveAgentList.size(), 3u);
  EXPECT_EQ(c->moveAgentIndex, 2);

  EXPECT_TRUE(crowd->OnAIAgentRemove(b));
  EXPECT_EQ(b->moveAgentIndex, -1);
  EXPECT_FALSE(crowd->OnAIAgentRemove(b));  // the second time
  ASSERT_EQ(crowd->moveAgentList.size(), 2u);
  EXPECT_EQ(crowd->moveAgentList[0].Get(), a);
  EXPECT_EQ(crowd->moveAgentList[1].Get(), c);
  EXPECT_EQ(a->moveAgentIndex, 0);
  EXPECT_EQ(c->moveAgentIndex, 1);
  EXPECT_EQ(crowd->moveMetaList[1]->metaIndex, 1);
  EXPECT_EQ(crowd->FindAIAgentMeta(c), crowd->moveMetaList[1].get());

  // Registering again appends; a disabled agent leaves, an enabled one comes back at the end.
  b->AIAgentRegist();
  EXPECT_EQ(b->moveAgentIndex, 2);
  a->set_enabled(false);
  EXPECT_EQ(c->moveAgentIndex, 0);
  a->set_enabled(true);
  EXPECT_EQ(a->moveAgentIndex, 2);
}

TEST_F(CrowdManagerTest, TheStylePropertyIgnoresTheValueLastAssigned) {
  XAIMoveManager* crowd = MakeCrowd(XAIStyle::Empty, "property");
  crowd->_aiMgrStyle = XAIStyle::FlockReynold;  // the scene changes the field directly
  crowd->set_aiMgrStyle(XAIStyle::Empty);        // equal to the last assignment: nothing
  EXPECT_EQ(crowd->aiMgrStyle(), XAIStyle::FlockReynold);
  crowd->set_aiMgrStyle(XAIStyle::None);
  EXPECT_EQ(crowd->aiMgrStyle(), XAIStyle::None);
  EXPECT_EQ(crowd->__aiMgrStyle, XAIStyle::None);
  // Both style objects exist from creation on.
  EXPECT_NE(crowd->FindAIStyle(XAIStyle::FlockReynold), nullptr);
  EXPECT_NE(crowd->FindAIStyle(XAIStyle::RVO2D), nullptr);
  EXPECT_EQ(crowd->GetCurAIStyle(), nullptr);
}

TEST_F(CrowdManagerTest, WithoutAStyleObjectAgentsRegisterButNothingMoves) {
  for (const XAIStyle style : {XAIStyle::None, XAIStyle::Empty}) {
    XAIMoveManager* crowd = MakeCrowd(style, "still");
    XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {10, 0, 0});
    world.StepFrames(5, 0.1);
    EXPECT_TRUE(a->IsAIAgentRegisted());
    ASSERT_NE(crowd->FindAIAgentMeta(a), nullptr);
    EXPECT_EQ(crowd->FindAIAgentMeta(a)->styleMetaDict.count(style), 1u);
    EXPECT_EQ(a->transform()->position(), engine::Vector3(0, 0, 0));
    engine::DestroyImmediate(crowd->gameObject());
  }
}

TEST_F(CrowdManagerTest, TargetsFallBackToTheAgentsOwnPlace) {
  XAIMoveManager* crowd = MakeCrowd(XAIStyle::Empty, "targets");
  XAIMoveAgent* a = MakeAgent(crowd, 3, 4, {});
  engine::GameObject* flag = engine::GameObject::Create("flag");
  flag->transform()->set_position({7, 0, 7});
  a->AIAgentStartMove(flag->transform());
  EXPECT_EQ(a->moveTo, XAIMoveTo::TargetObject);
  EXPECT_TRUE(a->IsSameMoveTarget(flag->transform()));
  EXPECT_EQ(a->GetMoveTargetPosition(), engine::Vector3(7, 0, 7));
  engine::DestroyImmediate(flag);
  EXPECT_EQ(a->GetMoveTargetPosition(), engine::Vector3(3, 0, 4));
  a->AIAgentStartMove(1, 2, 3);
  EXPECT_EQ(a->GetMoveTargetPosition(), engine::Vector3(1, 2, 3));
}

TEST_F(CrowdManagerTest, ADestroyedManagerLeavesItsAgentsIndicesAndTestsDead) {
  XAIMoveManager* crowd = MakeCrowd(XAIStyle::RVO2D, "gone");
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {5, 0, 0});
  XAIMoveAgent* b = MakeAgent(crowd, 2, 0, {5, 0, 0});
  world.StepFrames(2, 0.1);
  ASSERT_NE(Simulator("gone"), nullptr);
  engine::DestroyImmediate(crowd->gameObject());
  EXPECT_EQ(a->moveAgentIndex, 0);
  EXPECT_EQ(b->moveAgentIndex, 1);
  EXPECT_FALSE(a->moveManager);
  EXPECT_EQ(Simulator("gone"), nullptr);  // cleared and out of the table
  // The agents go on without a crowd: no move, no removal, an error for the event list.
  world.StepFrames(2, 0.1);
  a->AIAgentStopMove();
  EXPECT_EQ(a->moveAgentIndex, 0);
  EXPECT_EQ(a->agentEvent(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "moveMgr is empty when get agentEvent"));
  engine::DestroyImmediate(b->gameObject());
}

}  // namespace
