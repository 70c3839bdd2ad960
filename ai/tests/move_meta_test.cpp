// The linear mover in a running world: arrival on time and exactly at the target, the speed
// change, speed 0, moves of no length, a move replaced, and the end function released once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/XMoveMeta.h"
#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using engine::Vector3;

struct MoveMetaTest : ::testing::Test {
  XMoveMeta* Mover(Vector3 at = {}) {
    engine::GameObject* go = engine::GameObject::Create("mover");
    go->transform()->set_position(at);
    return go->AddComponent<XMoveMeta>();
  }
  // A script function that counts its calls in ends[name].
  script::LuaFunctionPtr Counter(const std::string& name) {
    state.DoString("ends = ends or {} ends['" + name + "'] = 0 fn = function() ends['" + name + "'] = ends['" + name +
                   "'] + 1 end");
    lua_getglobal(state.L(), "fn");
    script::LuaFunctionPtr f = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    return f;
  }
  int Ends(const std::string& name) {
    state.DoString("n = ends['" + name + "']");
    lua_getglobal(state.L(), "n");
    const int n = static_cast<int>(lua_tonumber(state.L(), -1));
    lua_pop(state.L(), 1);
    return n;
  }

  engine::World world;
  script::State state;
};

TEST_F(MoveMetaTest, AMoveEndsOnTimeExactlyAtItsTargetAndReleasesItsFunction) {
  XMoveMeta* mover = Mover(Vector3(1, 0, 0));
  script::LuaFunctionPtr end = Counter("a");
  mover->onMoveEnd = end;
  mover->SetMoveSpeed(2.0f);
  mover->SetMoveTarPos(Vector3(1, 0, 10));  // length 10 at speed 2: 5 s
  EXPECT_TRUE(mover->isMoving);
  EXPECT_FLOAT_EQ(mover->moveTotalTime, 5.0f);
  world.StepFrames(3, 1.0);
  EXPECT_EQ(mover->transform()->position(), Vector3(1, 0, 6));
  world.StepFrames(1, 1.0);
  EXPECT_EQ(Ends("a"), 0);
  world.StepFrames(1, 1.0);
  EXPECT_EQ(Ends("a"), 1);
  EXPECT_FALSE(mover->isMoving);
  const Vector3 at = mover->transform()->position();
  EXPECT_TRUE(at.x == 1 && at.y == 0 && at.z == 10);  // exactly, not within the equality tolerance
  EXPECT_FALSE(mover->onMoveEnd);
  EXPECT_FALSE(end->IsAlive());  // released after the call
  world.StepFrames(3, 1.0);
  EXPECT_EQ(Ends("a"), 1);
  EXPECT_TRUE(mover->isVisible);
}

// Halving the speed 2 s into a move of length 10 at speed 1: the remaining 8 units take
// 20 - 2 = 18 s; the whole distance stays the base of a later change.
TEST_F(MoveMetaTest, ASpeedChangeRunsTheRestFromWhereTheMoverStands) {
  XMoveMeta* mover = Mover();
  mover->SetMoveTarPos(Vector3(10, 0, 0));
  world.StepFrames(2, 1.0);
  mover->SetMoveSpeed(0.5f);
  EXPECT_FLOAT_EQ(mover->moveLeftTime, 18.0f);
  EXPECT_FLOAT_EQ(mover->moveTotalTime, 20.0f);
  EXPECT_FLOAT_EQ(mover->moveTotalLength, 10.0f);
  EXPECT_EQ(mover->moveBeginPos, Vector3(2, 0, 0));
  EXPECT_EQ(mover->movePastTime, 0.0f);
  world.StepFrames(9, 1.0);
  EXPECT_EQ(mover->transform()->position(), Vector3(6, 0, 0));
  mover->SetMoveSpeed(1.0f);  // 10 s for the whole distance, 9 of them spent
  EXPECT_FLOAT_EQ(mover->moveLeftTime, 1.0f);
  world.Step(1.0);
  EXPECT_FALSE(mover->isMoving);
  EXPECT_EQ(mover->transform()->position(), Vector3(10, 0, 0));
}

// A move of no length ends on the next frame at any speed, 0 included (its 0/0 factor counts
// as done); a move of some length at speed 0 never moves and never ends.
TEST_F(MoveMetaTest, SpeedZeroAndMovesOfNoLength) {
  struct Case {
    const char* name;
    float speed;
    Vector3 target;
    bool ends;
  };
  const Case cases[] = {
      {"no length", 1.0f, Vector3(3, 0, 3), true},
      {"no length at speed 0", 0.0f, Vector3(3, 0, 3), true},
      {"speed 0", 0.0f, Vector3(3, 0, 9), false},
  };
  for (const Case& c : cases) {
    XMoveMeta* mover = Mover(Vector3(3, 0, 3));
    mover->onMoveEnd = Counter(c.name);
    mover->SetMoveSpeed(c.speed);
    mover->SetMoveTarPos(c.target);
    world.Step(0.5);
    EXPECT_EQ(Ends(c.name), c.ends ? 1 : 0) << c.name;
    world.StepFrames(20, 0.5);
    EXPECT_EQ(Ends(c.name), c.ends ? 1 : 0) << c.name;
    const Vector3 at = mover->transform()->position();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z)) << c.name;
    EXPECT_FALSE(std::isnan(mover->moveFactor)) << c.name;
    EXPECT_EQ(at, Vector3(3, 0, 3)) << c.name;
    EXPECT_EQ(mover->isMoving, !c.ends) << c.name;
  }
}

// Only the second end is told, with the function held when it comes.
TEST_F(MoveMetaTest, ASecondMoveReplacesTheFirst) {
  XMoveMeta* mover = Mover();
  mover->onMoveEnd = Counter("first");
  mover->SetMoveTarPos(Vector3(2, 0, 0));
  world.Step(1.0);
  mover->onMoveEnd = Counter("second");
  mover->SetMoveTarPos(Vector3(1, 0, 3));
  world.StepFrames(5, 1.0);
  EXPECT_EQ(Ends("first"), 0);
  EXPECT_EQ(Ends("second"), 1);
  EXPECT_EQ(mover->transform()->position(), Vector3(1, 0, 3));
}

TEST_F(MoveMetaTest, DestroyingTheMoverReleasesItsFunction) {
  XMoveMeta* mover = Mover();
  script::LuaFunctionPtr end = Counter("gone");
  mover->onMoveEnd = end;
  engine::DestroyImmediate(mover->gameObject());
  EXPECT_FALSE(end->IsAlive());
}

}  // namespace
