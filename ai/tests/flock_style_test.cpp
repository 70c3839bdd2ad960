// The flocking style: its forces, sub-steps, the least speed, the height pin and steering
// switched off.

#include "ai/tests/crowd_fixture.h"

#include "ai/XAIStyleFlockReynoldMgr.h"
#include "engine/Object.h"

namespace {

using crowd_test::CrowdWorld;

struct FlockStyleTest : CrowdWorld {
  // With the default of one sub-step a frame is a single flocking step; the count is written in
  // the setup callback, so it is in place before the manager becomes active.
  XAIMoveManager* Flock(const std::string& tag, int32_t stepCount = 1) {
    return MakeCrowd(XAIStyle::FlockReynold, tag,
                     [&](XAIMoveManager& m) { m.flockReynoldParam.updateStepCount = stepCount; });
  }
  static XAIStyleFlockReynoldMeta* State(XAIMoveManager* crowd, XAIMoveAgent* agent) {
    return crowd->FindAIAgentMeta(agent)->GetStyleMeta<XAIStyleFlockReynoldMeta>(XAIStyle::FlockReynold);
  }
  // The cast is unchecked, so it holds only for a crowd whose current style is FlockReynold, as
  // the ones made by Flock are.
  static XAIStyleFlockReynoldMgr* Style(XAIMoveManager* crowd) {
    return static_cast<XAIStyleFlockReynoldMgr*>(crowd->GetCurAIStyle());
  }
};

// The force methods are called directly with no world step between, so each result depends only on
// where the agents were placed.
TEST_F(FlockStyleTest, SeparationAndCohesionHaveThePartsStrength) {
  XAIMoveManager* crowd = Flock("forces");
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {0, 0, 0});
  XAIMoveAgent* b = MakeAgent(crowd, 2, 0, {0, 0, 0});
  Style(crowd)->CalcMetaSeparation(a, crowd->FindAIAgentMeta(a), State(crowd, a));
  EXPECT_EQ(State(crowd, a)->separateDelta, engine::Vector3(-3, 0, 0));  // (1 - 2/5) x 5, away from b
  Style(crowd)->CalcMetaFlocking(a, crowd->FindAIAgentMeta(a), State(crowd, a));
  EXPECT_EQ(State(crowd, a)->centerDelta, engine::Vector3());  // within the centre range

  // 60 units from the centre of the others, however far they are from each other.
  XAIMoveAgent* c = MakeAgent(crowd, 0, 0, {0, 0, 0});
  // Puts a, b and c all at the origin, which makes the centre of the others exactly 60 units from
  // the far agent. With b left at x = 2 the centre would sit at x = 2/3 and the length would miss
  // 5 by more than the 1e-5 tolerance.
  b->transform()->set_position({0, 0, 0});
  crowd->OnAIAgentModify(b, nullptr);
  XAIMoveAgent* far = MakeAgent(crowd, 0, 60, {0, 0, 60});
  (void)c;
  Style(crowd)->CalcMetaSeparation(far, crowd->FindAIAgentMeta(far), State(crowd, far));
  Style(crowd)->CalcMetaFlocking(far, crowd->FindAIAgentMeta(far), State(crowd, far));
  // Negative because the pull leads from z = 60 back to the origin; the length check then shows
  // that x and y add nothing.
  EXPECT_NEAR(State(crowd, far)->centerDelta.z, -5.0f, 1e-5f);  // (60/30 - 1) x 5
  EXPECT_NEAR(State(crowd, far)->centerDelta.magnitude(), 5.0f, 1e-5f);
}

TEST_F(FlockStyleTest, ALoneAgentFliesToItsTargetAtLeastAtItsLeastSpeed) {
  XAIMoveManager* crowd = Flock("alone");
  XAIMoveAgent* a = MakeAgent(crowd, 0, 0, {0, 0, 30}, [](XAIMoveAgent& agent) {
    agent.flockReynoldAgentParam.moveStyle = XAIStyleFlockReynold::Seek;
  });
  world.StepFrames(20, 0.05);
  XAIStyleFlockReynoldMeta* state = State(crowd, a);
  EXPECT_EQ(state->separateDelta, engine::Vector3());
  EXPECT_EQ(state->centerDelta, engine::Vector3());
  // The small allowance covers float rounding in the length of a velocity held at the least speed
  // of 2.
  EXPECT_GE(state->finalDelta.magnitude(), 2.0f - 1e-4f);
  EXPECT_GT(a->transform()->position().z, 1.0f);
  EXPECT_NEAR(a->transform()->forward().z, 1.0f, 1e-3f);  // turned along its velocity
}

TEST_F(FlockStyleTest, AFrameIsSplitIntoItsSubSteps) {
  XAIMoveManager* split = Flock("split", 3);
  XAIMoveManager* manual = Flock("manual");
  auto seek = [](XAIMoveAgent& agent) { agent.flockReynoldAgentParam.moveStyle = XAIStyleFlockReynold::Seek; };
  XAIMoveAgent* a = MakeAgent(split, 0, 0, {0, 0, 30}, seek);
  XAIMoveAgent* b = MakeAgent(manual, 0, 0, {0, 0, 30}, seek);
  manual->set_enabled(false);  // stepped by hand below, toward the same target
  manual->FindAIAgentMeta(b)->metaTargetPosition = {0, 0, 30};
  for (int frame = 0; frame < 5; ++frame) {
    world.Step(0.03);
    for (int i = 0; i < 3; ++i) Style(manual)->StepOnUpdate(0.01f);
  }
  // Compared exactly, not within a tolerance: one 0.03 s frame in three sub-steps must give the
  // same floats as three steps of 0.01 s.
  EXPECT_EQ(split->FindAIAgentMeta(a)->metaPosition, manual->FindAIAgentMeta(b)->metaPosition);
  // Rules out the empty match in which neither agent left the origin.
  EXPECT_GT(split->FindAIAgentMeta(a)->metaPosition.z, 0.0f);
}

TEST_F(FlockStyleTest, TheHeightPinAndNoTurningHoldAgentsInPlace) {
  XAIMoveManager* crowd = Flock("pins");
  XAIMoveAgent* pinned = MakeAgent(crowd, 0, 0, {0, 40, 30}, [](XAIMoveAgent& agent) {
    agent.flockReynoldAgentParam.limit2DWorldPosY = {1, 4};
  });
  XAIMoveAgent* stuck = MakeAgent(crowd, 50, 0, {50, 0, 30}, [](XAIMoveAgent& agent) {
    agent.flockReynoldAgentParam.rotateSpeed = 0;
  });
  for (int frame = 0; frame < 30; ++frame) {
    world.Step(0.05);
    // Holds from the first frame on, though the agent starts at height 0 and its target is at 40.
    EXPECT_EQ(crowd->FindAIAgentMeta(pinned)->metaPosition.y, 4.0f);
  }
  EXPECT_GT(pinned->transform()->position().z, 0.5f);
  EXPECT_EQ(stuck->transform()->position(), engine::Vector3(50, 0, 0));
  // The least speed seen with the lone agent does not apply here: with a rotateSpeed of 0 the
  // velocity stays exactly zero.
  EXPECT_EQ(State(crowd, stuck)->finalDelta, engine::Vector3());
}

}  // namespace
