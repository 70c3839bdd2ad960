// Marches: a march on a real line at a fixed frame step, its stretches and their time split at
// the crossings, near end and end, paused seconds through the launcher's real pause path, an
// unseen march, the camera follow, and scripts that destroy the march inside their call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ZelmoraLauncher.h"
#include "core/script/ScriptState.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/AssetBundle.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "map/XMapBundleTypes.h"
#include "map/XMapViewVisible.h"
#include "map/XMapLineMover.h"
#include "map/XWorldMap.h"

namespace {

using engine::Vector3;
using Events = std::vector<std::string>;

constexpr double kDt = 0.25;  // exact in binary, so times add up exactly

int Kill(lua_State* L) {
  engine::DestroyImmediate(static_cast<engine::GameObject*>(lua_touserdata(L, lua_upvalueindex(1))));
  return 0;
}

struct MarchTest : ::testing::Test {
  engine::World world;
  script::State state;
  lua_State* L = state.L();
  engine::GameObject* launcherObject = nullptr;
  ZelmoraLauncher* launcher = nullptr;
  XWorldMap* map = nullptr;
  engine::GameObject* march = nullptr;
  XMapLineMover* mover = nullptr;
  Events events;
  double now = 0;
  double origin = 0;  // event times count from here
  int seen = 0;

  MarchTest() {
    launcherObject = engine::GameObject::Create("launcher");
    launcher = launcherObject->AddComponent<ZelmoraLauncher>();
    launcher->set_enabled(false);  // Awake only: no start-up
    state.DoString(R"(
      log = {}
      function onStatus(s) log[#log + 1] = "status " .. s end
      function onSpeed(s) log[#log + 1] = "slow " .. tostring(s) end
      function onVisible(v) log[#log + 1] = "visible " .. tostring(v) end
    )");
    // Straight down from 200 up: the seen area reaches well past x = +-100 around the camera.
    auto* cam = engine::GameObject::Create("MapCamera")->AddComponent<engine::Camera>();
    cam->transform()->set_position({0, 200, 10});
    cam->transform()->set_eulerAngles({90, 0, 0});
    map = engine::GameObject::Create("WorldMap")->AddComponent<XWorldMap>();
    map->mapCamera = cam;
    map->isMapActive = true;
    world.Step(kDt);
    march = engine::GameObject::Create("March");
    engine::GameObject::Create("Model")->transform()->SetParent(march->transform(), false);
    mover = march->AddComponent<XMapLineMover>();
    mover->mapWorld = map;
    mover->onMapLineMoveStatus = Function("onStatus");
    mover->onMapLineMoveSpeedUp = Function("onSpeed");
    mover->onMapViewVisible = Function("onVisible");
  }
  ~MarchTest() override {
    engine::DestroyImmediate(march);
    engine::DestroyImmediate(launcherObject);
    ZelmoraLauncher::ResetClassState();
  }

  script::LuaFunctionPtr Function(const char* name) {
    lua_getglobal(L, name);
    auto f = state.ToFunction(L, -1);
    lua_pop(L, 1);
    return f;
  }
  // The script operations of a march, in the order the scripts use them.
  void Begin(Vector3 from, Vector3 to, float seconds, Vector3 c1 = {}, Vector3 c2 = {}, bool fromLand = false,
             float nearTime = 0, float nearDistance = 0) {
    mover->ApplyMovePos(false, false, from, to);
    mover->ApplySceneMoveLinePos(from, to);
    mover->ApplyMoveCross(fromLand, c1, c2);
    mover->SetSceneMoveLeftTime(seconds);
    mover->ApplySceneMove(true, seconds, seconds, nearTime, nearDistance);
  }
  // Steps until `until` seconds have passed since the origin, collecting the script calls as
  // "call @time".
  void RunTo(double until) {
    while (now - origin + kDt / 2 < until) {
      world.Step(kDt);
      now += kDt;
      Collect();
    }
  }
  void Collect() {
    lua_getglobal(L, "log");
    for (int n = static_cast<int>(lua_objlen(L, -1)); seen < n; ++seen) {
      lua_rawgeti(L, -1, seen + 1);
      char at[32];
      std::snprintf(at, sizeof at, " @%g", now - origin);
      events.push_back(std::string(lua_tostring(L, -1)) + at);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  // Times and events start afresh.
  void Restart() {
    Collect();
    events.clear();
    origin = now;
  }
  float X() const { return march->transform()->position().x; }
  float Y() const { return march->transform()->position().y; }
};

// A line along x at z = 10, crossing points on it.
const Vector3 kFrom(-50, 0, 10), kTo(50, 0, 10);

TEST_F(MarchTest, AStraightMarchInterpolatesItsLine) {
  Begin(kFrom, kTo, 10);
  EXPECT_NEAR(march->transform()->forward().x, 1, 1e-5);  // turned towards the target
  RunTo(2.5);
  EXPECT_FLOAT_EQ(X(), -25);
  RunTo(7.5);
  EXPECT_FLOAT_EQ(X(), 25);
  RunTo(12);
  EXPECT_FLOAT_EQ(X(), 50);
  EXPECT_EQ(events, (Events{"visible true @0.25", "status 0 @10"}));
  EXPECT_FALSE(mover->isWorking);
  EXPECT_EQ(mover->toPos(), Vector3::zero());
}

// Each split, with the time the stretches take and the slow flag reported once per change. The
// first frame still heads for the line's end before the first switch aims at the crossing.
TEST_F(MarchTest, StretchesSwitchAtTheCrossingsByTheTimeSplit) {
  struct Case {
    const char* what;
    Vector3 c1, c2;
    bool fromLand;
    double at;     // a time inside the slow stretch
    float x;       // where the march is then
    Events calls;  // after "visible true @0.25"
  } cases[] = {
      {"one crossing from land: 90 s to it, 10 s after", {0, 0, 10}, {}, true, 45.25, -25,
       {"slow true @0.25", "slow false @90.25", "status 0 @100.25"}},
      {"one crossing from sea: 10 s to it, 90 s after", {0, 0, 10}, {}, false, 55.25, 25,
       {"slow true @10.25", "status 0 @100.25"}},
      {"two crossings: 5 s, 90 s slow between them, 5 s", {-25, 0, 10}, {25, 0, 10}, false, 50.25, 0,
       {"slow true @5.25", "slow false @95.25", "status 0 @100.25"}},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Begin(kFrom, kTo, 100, c.c1, c.c2, c.fromLand);
    RunTo(c.at);
    EXPECT_NEAR(X(), c.x, 1e-3);
    EXPECT_TRUE(mover->isSlowDown);
    RunTo(101);
    Events want = c.calls;
    if (first) want.insert(want.begin(), "visible true @0.25");  // a mover with a model: on a change only
    EXPECT_EQ(events, want);
    EXPECT_EQ(X(), 50);
    // The next march on this mover starts from a fast stretch again.
    mover->SceneMoveSpeedUp(false);
    first = false;
  }
}

TEST_F(MarchTest, OneCrossingAfterTwoGetsItsOwnSplit) {
  Begin(kFrom, kTo, 100, {-25, 0, 10}, {25, 0, 10});
  EXPECT_EQ(mover->param->corssLeftTime, (std::vector<float>{5, 90, 5}));
  RunTo(101);
  Begin(kFrom, kTo, 100, {0, 0, 10}, {}, true);
  EXPECT_EQ(mover->param->corssLeftTime, (std::vector<float>{90, 10}));
  EXPECT_EQ(mover->param->lineCorssArea, 0);
  // Both points zero leave the crossings and the split as they are.
  mover->ApplyMoveCross(false, {}, {});
  EXPECT_EQ(mover->param->moveCoress1, Vector3(0, 0, 10));
  EXPECT_EQ(mover->param->corssLeftTime, (std::vector<float>{90, 10}));
  // A single crossing given second becomes the first.
  mover->ApplyMoveCross(false, {}, {10, 0, 10});
  EXPECT_EQ(mover->param->moveCoress1, Vector3(10, 0, 10));
  EXPECT_EQ(mover->param->moveCoress2, Vector3::zero());
}

TEST_F(MarchTest, TwoEqualCrossingsLeaveOneStretch) {
  Begin(kFrom, kTo, 10, {0, 0, 10}, {0, 0, 10});
  RunTo(5);
  EXPECT_FLOAT_EQ(X(), 0);  // halfway on the whole line
  RunTo(11);
  EXPECT_EQ(events, (Events{"visible true @0.25", "status 0 @10"}));
}

TEST_F(MarchTest, NearEndByTimeStopsTheMarchAndTheClockRunsOnToTheEnd) {
  Begin(kFrom, kTo, 10, {}, {}, false, 2);
  RunTo(8);
  EXPECT_FLOAT_EQ(X(), 30);
  RunTo(9.5);
  EXPECT_FLOAT_EQ(X(), 30);  // stands still
  RunTo(11);
  EXPECT_EQ(events, (Events{"visible true @0.25", "status 1 @8", "status 0 @10"}));
}

TEST_F(MarchTest, NearEndByDistanceFiresOnceWithinReachOfTheTarget) {
  Begin(kFrom, kTo, 10, {}, {}, false, 0, 5);
  RunTo(11);
  EXPECT_EQ(events, (Events{"visible true @0.25", "status 1 @9.5", "status 0 @10"}));
}

TEST_F(MarchTest, PausedSecondsThroughTheLauncherEndTheMarchEarlyButStayOutOfTheRealTime) {
  Begin(kFrom, kTo, 60);
  RunTo(10);
  engine::Application::RaisePause(true);
  world.manualClock()->Advance(30);  // in the background: no frames
  engine::Application::RaisePause(false);
  RunTo(20);
  EXPECT_FLOAT_EQ(mover->movePastTime, 50);
  EXPECT_FLOAT_EQ(mover->realMovePastTime, 20);
  RunTo(31);
  EXPECT_EQ(events, (Events{"visible true @0.25", "status 0 @30"}));
}

TEST_F(MarchTest, PauseSubscriptionsFollowEnableAndDestroy) {
  EXPECT_EQ(launcher->onGameFocus.size(), 1u);
  mover->set_enabled(false);
  EXPECT_EQ(launcher->onGameFocus.size(), 0u);
  mover->set_enabled(true);
  mover->set_enabled(true);
  EXPECT_EQ(launcher->onGameFocus.size(), 1u);
  EXPECT_EQ(launcher->gameFocusCount, 1);
  engine::DestroyImmediate(march);
  march = nullptr;
  EXPECT_EQ(launcher->onGameFocus.size(), 0u);
  EXPECT_EQ(launcher->gameFocusCount, 0);
  engine::Application::RaisePause(true);
  world.manualClock()->Advance(5);
  engine::Application::RaisePause(false);  // reaches no freed mover
}

TEST_F(MarchTest, AnUnseenMarchTravelsParkedAndNeverSwitches) {
  const Vector3 from(3000, 0, 3000), to(3100, 0, 3000);
  Begin(from, to, 10, {3050, 0, 3000}, {}, true, 0, 5);
  RunTo(5);
  EXPECT_FLOAT_EQ(X(), 3050);
  EXPECT_FLOAT_EQ(Y(), 5000);
  EXPECT_EQ(mover->toPos(), to);
  RunTo(11);
  EXPECT_EQ(events, (Events{"visible false @0.25", "status 0 @10"}));
}

TEST_F(MarchTest, TheCameraFollowsTheMarchAndLetsGoAtTheEnd) {
  Begin(kFrom, kTo, 10);
  mover->SetMapCamFollow(true);
  RunTo(5);
  EXPECT_EQ(map->camFollowTrans.Get(), march->transform());
  // The map follows in its update, before the march moves: one frame behind.
  EXPECT_NEAR(map->mapCamera->transform()->position().x, X() - 2.5f, 1e-3);
  RunTo(11);
  EXPECT_EQ(map->camFollowTrans.Get(), nullptr);
}

TEST_F(MarchTest, ScriptOperationsOnTheirOwn) {
  mover->SceneMoveSpeedUp(true);
  mover->SceneMoveSpeedUp(true);
  Collect();
  EXPECT_EQ(events, Events{"slow true @0"});
  // No time: the move step does nothing, and nothing divides by zero.
  mover->ApplySceneMove(true, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(mover->moveTotalTime, 0.1f);
  RunTo(1);
  EXPECT_TRUE(mover->isWorking);
  EXPECT_EQ(events.size(), 2u);  // and the first view answer
  // A stop reports nothing; disabling hides the march.
  mover->ApplySceneMove(false, 5, 5, 0, 0);
  mover->DisableMapLineMover();
  EXPECT_FALSE(mover->enabled());
  EXPECT_FLOAT_EQ(Y(), 5000);
  // A parked march takes its start from where it stands.
  mover->SetSceneMoveLeftTime(3);
  EXPECT_FLOAT_EQ(mover->startPos().y, 0);
}

TEST_F(MarchTest, AScriptMayDestroyTheMarchInsideAnyCall) {
  lua_pushlightuserdata(L, march);
  lua_pushcclosure(L, &Kill, 1);
  lua_setglobal(L, "Kill");
  state.DoString("function kill(x) log[#log + 1] = 'killed ' .. tostring(x); Kill() end");
  struct Case {
    const char* what;
    script::LuaFunctionPtr XMapLineMover::*field;
    float nearTime;
    Vector3 c1;
    const char* call;
  } cases[] = {
      {"view", &XMapLineMover::onMapViewVisible, 0, {}, "killed true @0.25"},
      {"slow", &XMapLineMover::onMapLineMoveSpeedUp, 0, {0, 0, 10}, "killed true @1.25"},
      {"near end", &XMapLineMover::onMapLineMoveStatus, 2, {}, "killed 1 @8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!march) {
      march = engine::GameObject::Create("March");
      mover = march->AddComponent<XMapLineMover>();
      mover->mapWorld = map;
      lua_pushlightuserdata(L, march);
      lua_pushcclosure(L, &Kill, 1);
      lua_setglobal(L, "Kill");
    }
    mover->*c.field = Function("kill");
    Restart();
    Begin(kFrom, kTo, 10, c.c1, {}, false, c.nearTime);
    RunTo(12);
    EXPECT_EQ(events, Events{c.call});
    EXPECT_EQ(launcher->onGameFocus.size(), 0u);
    march = nullptr;
  }
}

// Map scenes carry the movers and visibility components with their stored settings; a copy
// points at the copy's own map.
TEST(MarchBundle, ACopiedTemplateKeepsItsSettingsAndItsOwnMap) {
  using engine::jet::WriteComponent;
  using engine::jet::WriteValue;
  engine::World world;
  XMapBundleTypes::Register();
  std::vector<engine::jet::WriteObject> o(2);
  o[0].name = "WorldMap";
  o[0].components = {WriteComponent{"XWorldMap", true, {}}};
  o[1].name = "March";
  o[1].parent = 0;
  o[1].components = {
      WriteComponent{"XMapLineMover",
                     true,
                     {{"mapWorld", WriteValue::Object(0)},
                      {"behavMask", WriteValue::Long(int64_t{1} << 40)},  // clamped into the mask's range
                      {"moveNearEndDistance", WriteValue::Float(4)},
                      {"isMoveBack", WriteValue::Bool(true)}}},
      WriteComponent{"XMapViewVisible",
                     true,
                     {{"mapWorld", WriteValue::Object(0)},
                      {"behavMask", WriteValue::Long(-3)},
                      {"isLine", WriteValue::Bool(true)},
                      {"lineEnd", WriteValue::Floats(engine::jet::ValueType::Vector3, {1, 2, 3, 0})}}}};
  engine::jet::Writer w("map_march.jet");
  w.AddTemplate("assets/res/map/march.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("march");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* map = copy->GetComponent<XWorldMap>();
  auto* march = copy->transform()->Find("March")->gameObject();
  auto* mover = march->GetComponent<XMapLineMover>();
  auto* vis = march->GetComponent<XMapViewVisible>();
  ASSERT_TRUE(map && mover && vis);
  EXPECT_EQ(mover->mapWorld.Get(), map);
  EXPECT_EQ(mover->behavMask, UINT32_MAX);
  EXPECT_EQ(mover->moveNearEndDistance, 4);
  EXPECT_TRUE(mover->isMoveBack);
  EXPECT_EQ(vis->mapWorld.Get(), map);
  EXPECT_EQ(vis->behavMask, 0u);
  EXPECT_TRUE(vis->isLine);
  EXPECT_EQ(vis->lineEnd, Vector3(1, 2, 3));
}

}  // namespace
